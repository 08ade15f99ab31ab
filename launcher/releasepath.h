#pragma once

#include <launcher/error.h>

#include <string>
#include <string_view>

namespace launcher {

// The shortest equivalent of a slash-separated path: "." elements removed, ".." resolved
// where it can be, repeated and trailing "/" collapsed; "" becomes ".".
std::string cleanPath(std::string_view path);

// Whether a path named by a release may be written under its folder.
Status validPath(std::string_view path);

} // namespace launcher
