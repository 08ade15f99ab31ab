#pragma once

#include <chrono>
#include <string>

// What the fake client does through its system: the single-instance lock, the report of what it
// inherited and a stay that looks like a client ready for input.
namespace tools::fakeclient {

// "cwd <folder>" and, where the system lists them, "fd <n>" for each open descriptor, one a line.
std::string processReport();
// Takes the client's single-instance lock of the name for the rest of the process, as the real
// client does (an abstract-namespace socket on Linux, a named mutex on Windows). False when
// another process holds it or it could not be made.
bool takeInstanceLock(const std::string& name);
// Stays for the time; on Windows with a visible top-level window, by which a launcher sees the
// client ready.
void stayReady(std::chrono::milliseconds time);

} // namespace tools::fakeclient
