#pragma once

#include <string>

// The build's identity as the crash report names it (the application's getters).
struct CrashReportFacts
{
    std::string appName;
    std::string appVersion;
    std::string buildCompiler;
    std::string buildDate;
    std::string buildType;
    std::string buildRevision;
    std::string buildCommit;
};

// Makes a fatal signal or exception (invalid memory access, stack overflow, division by zero,
// illegal instruction, bus error, trap) write a crash report before the process dies of it as it
// would have: the report is appended to "crashreport.log" in the current directory, logged, and
// the user is told where it went on standard error (on Windows also in a box on the desktop, when
// the program has given MessageBox a dialog). Handles crashes of every thread. A stack overflow is
// reported from a stack kept for it: on POSIX systems only on the thread that installed the
// handler, which alone has the alternate stack; on Windows by a thread of its own. Call once at
// start-up, early; calling again changes nothing.
void installCrashHandler();

// Puts back the fault handling that installCrashHandler found, after which it installs again:
// for tests that start and stop the application more than once in one process.
void uninstallCrashHandler();

// The facts that later reports name; texts longer than 255 bytes are cut. Call whenever they
// change (they start empty).
void setCrashReportFacts(const CrashReportFacts& facts);
