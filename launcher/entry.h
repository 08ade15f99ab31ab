#pragma once

#include <launcher/core.h>

#include <ostream>
#include <string>
#include <vector>

namespace launcher {

// The program: parses the flags (arguments after the program path), takes the installation
// lock, runs the window or exactly one operation, prints the result record and returns the
// exit code: 0 success, 1 failure, 2 a rejected command line or an unwritable result file.
int runLauncher(const std::vector<std::string>& arguments, const BuildSettings& settings, std::ostream& out,
                std::ostream& err);

} // namespace launcher
