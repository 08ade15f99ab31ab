#pragma once

#include <windows.h>

namespace test {

// Asks every visible top-level window of the process to close, as its close button does.
void closeWindowsOf(DWORD processId);

} // namespace test
