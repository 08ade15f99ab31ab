#pragma once

#include <launcher/windowbackend.h>

namespace launcher {

// The backdrop of a window of width x height device pixels (blue, green, red, 255): the RGB
// artwork without its left quarter, scaled to cover, darkened toward the window colour at the
// sides, the top and the bottom.
Picture makeBackdrop(const Picture& artwork, int width, int height);

} // namespace launcher
