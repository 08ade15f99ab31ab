#pragma once

#include <string>
#include <vector>

namespace launcher {

// The faces to try for a face the window asks for, nearest first: the face itself, then the
// faces of its kind that the systems commonly have. Every window backend takes the first one its
// system has, so a missing face falls back alike everywhere (a serif title stays serif).
std::vector<std::string> fontFaces(const std::string& face);

} // namespace launcher
