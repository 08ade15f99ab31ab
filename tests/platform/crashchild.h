#pragma once

#include <cstdint>
#include <string>

#include <tests/support/tempdir.h>

// A crash in a child process started in a folder, with the crash handler installed there and
// the facts of a test build (posix/ and win32/ beside this file).
struct CrashRun
{
    int status = 0;  // the wait status on POSIX systems, the exit code on Windows
    std::string out; // standard output, where the logger writes
    std::string err; // standard error, where the box goes
};

CrashRun crashInChild(const test::TempDir& dir, void (*crash)());

// Whether the child ended as the fault ends a process without a handler: by the signal on POSIX
// systems, with the exception's code on Windows.
bool endedByFault(const CrashRun& run, int signal, std::uint32_t exceptionCode);

// How the report names a frame of the test program that lies in a crashtest function.
extern const char* const kModuleAndSymbol;

// The facts the child's reports name.
void setTestCrashFacts();
