#pragma once

#include <cstddef>

// The crash handlers' log of a report, the same on every system. It allocates and takes the
// logger's lock: a handler calls it only once the report is on disk, under its watchdog.
namespace crashlog {

// Logs the report at info level one line at a time (a whole report is longer than the logger
// keeps of one line), then whether it was saved to the file.
void logReport(const char* report, size_t length, bool saved, const char* fileName);

} // namespace crashlog
