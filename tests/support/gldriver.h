#pragma once

#include <string>

namespace test {

// Mesa unloads its software driver when the last GL context or display goes, while the driver's
// caches still hold allocations that LeakSanitizer then reports as leaks. Keeping the driver
// loaded for the whole process avoids those false reports.

// Where the software driver is installed; empty when it is not.
std::string softwareGlDriverPath();
// Loads the driver for good in this process.
void pinGlDriver();
// The preload list that makes a program started from here load the driver for good too; the
// current list when the driver is not installed.
std::string glDriverPreloadForChildren();

} // namespace test
