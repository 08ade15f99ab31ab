#pragma once

namespace Qzc {

// The client's own numbering of message modes (0 to 51); the game protocol translates the
// wire bytes of each server generation to and from it. Scripts pass the numbers.
enum MessageMode : int {};

} // namespace Qzc
