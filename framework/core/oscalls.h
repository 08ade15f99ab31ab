#pragma once

#include <filesystem>
#include <string>

#include <framework/stdext/types.h>

// The few system calls of the engine core, one implementation per system (posix/ and win32/
// beside this file). Paths are UTF-8.
namespace oscalls {

int processId();
// The current directory with "/" appended; empty when it cannot be read.
std::string currentDir();
// The last modification time in 100-nanosecond intervals since 1601-01-01 UTC (the unit the
// file times of scripts are kept in); 0 when the file cannot be queried.
int64 fileModificationTime(const std::string& path);
// Copies a file, replacing a file already at the destination; false when it cannot.
bool copyFile(const std::string& from, const std::string& to);
// The system's path of a log file named in UTF-8: on Windows the name converted to Latin-1 (the
// path is empty when Latin-1 cannot hold it: dropping characters would name another file);
// elsewhere the name as it is.
std::filesystem::path logFilePath(const std::string& name);
// The end of a line in the system's text files ("\n", or "\r\n" on Windows).
const char* lineEnding();

} // namespace oscalls
