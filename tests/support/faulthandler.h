#pragma once

#include <cstdint>

namespace test {

// The process's handler of fatal faults as it stands, for comparing before and after a crash
// handler is installed: the segmentation fault action on POSIX systems, the unhandled-exception
// filter on Windows. 0 when none is set, or when the POSIX action would not run on an overflowed
// stack (it needs its own stack and the fault's details).
std::uintptr_t faultHandler();

} // namespace test
