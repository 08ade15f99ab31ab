#pragma once

#include <string>

namespace launcher::platform {

// Whether the test hook markReparsePoint named this path.
bool isMarkedReparsePoint(const std::string& path);

} // namespace launcher::platform
