#pragma once

#include <string>

namespace test {

// Mesa unloads its software driver when the last GL context or display goes, while the driver's
// caches still hold allocations that LeakSanitizer then reports as leaks. Keeping the driver
// loaded for the whole process avoids those false reports.
//
// The driver is preloaded rather than opened late: the thread-local storage of a library opened
// late lives in heap blocks, whose sizes this LeakSanitizer runtime guesses from the bytes before
// them. Where the guess goes wrong it takes its neighbour's bytes for a range and its tracer
// crashes at exit, by chance of the heap layout (argv is enough to change it). A preloaded
// library's storage is part of the static block, which is scanned as it is.

// Where the software driver is installed; empty when it is not.
std::string softwareGlDriverPath();
// Loads the driver for good in this process: when it is not preloaded yet, starts the program
// again (argv as main got it) with the driver preloaded, and opens it here should that fail.
void pinGlDriver(char** argv);
// The preload list that makes a program started from here load the driver for good too; the
// current list when the driver is not installed or already listed.
std::string glDriverPreloadForChildren();

} // namespace test
