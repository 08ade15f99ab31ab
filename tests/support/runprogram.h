#pragma once

#include <string>
#include <vector>

namespace test {

// The exit code that a program ending with exit(-1) (a fatal error) is seen to have: its low
// byte on POSIX systems, the whole code on Windows.
extern const int kFatalExitCode;

struct ProgramResult
{
    // The exit code, or -1 when the program could not be run or did not exit by itself.
    int exitCode = -1;
    // Standard output and error together.
    std::string output;
};

// Runs a program with the arguments in the working directory and waits for its end.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir);

// The file of the running test program.
std::string selfPath();

} // namespace test
