#pragma once

#include <cstdint>

namespace launcher::platform {

// The system's own reference to an open file, folder or lock as it crosses the seam: a file
// descriptor on POSIX systems, a HANDLE on Windows. It is as wide as a pointer, so either travels
// whole; only the backend that made it looks inside.
using NativeHandle = std::intptr_t;

// No handle. Both systems answer a failed open with this value (INVALID_HANDLE_VALUE on Windows).
inline constexpr NativeHandle s_noHandle = -1;

} // namespace launcher::platform
