#pragma once

#include <cstdint>

namespace Qzc {

// The client's numbering of speech and text message modes, 0 to 51 (messagemodes.h maps them
// to the server's bytes).
enum MessageMode : uint8_t {};

// The fight, chase and PvP modes travel to the server as one byte each; the session only
// stores, compares and reports them.
enum FightModes : uint8_t {};
enum ChaseModes : uint8_t {};
enum PVPModes : uint8_t {};

} // namespace Qzc
