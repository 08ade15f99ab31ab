#pragma once

#include <launcher/error.h>
#include <launcher/windowbackend.h>

#include <string_view>

namespace launcher {

// The PNG bytes of the artwork built into the launcher (1536 x 1024, 8-bit RGB).
std::string_view builtInArtwork();
// Any PNG to 8-bit RGB pixels; pictures above 8192 pixels on a side are refused.
Expected<Picture> decodeArtwork(std::string_view png);

} // namespace launcher
