#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace test {

// Starts a program with its standard output and error on one pipe and hands back the pipe's
// read end in `output` (also when the start failed: the caller closes it). A null environment
// block is the caller's own; an empty working directory is the caller's. False when the pipe
// could not be made or the program could not be started.
bool startWithOutputPipe(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir, wchar_t* environment, PROCESS_INFORMATION& process,
                         HANDLE& output);

} // namespace test
