#pragma once

#include <string>

#include <windows.h>

namespace launcher::win32 {

// A font of the window: the first of fontFaces(face) that the system has, at the height in
// pixels (the character height, as the window's sizes are) and the weight; null on failure.
HFONT createWindowFont(const std::string& face, int height, int weight);

} // namespace launcher::win32
