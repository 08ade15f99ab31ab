#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <framework/stdext/size.h>
#include <framework/stdext/types.h>

// A decoded picture as the window takes it for icons and cursors: `bpp` bytes a pixel, rows top to
// bottom. The pictures are decoded by the graphics layer, above this one, which hands the window
// a loader at start-up (PlatformWindow::setImageLoader).
struct WindowImage
{
    Size size;
    int bpp = 0;
    std::vector<uint8> pixels;
};

// Loads a picture file (".png" added when the name has no file type); none when it cannot be
// loaded.
using WindowImageLoader = std::function<std::optional<WindowImage>(const std::string& file)>;
