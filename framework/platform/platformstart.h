#pragma once

#include <string>
#include <vector>

// Starting programs for the operating-system services, one implementation per system (posix/
// and win32/ beside this file). The rules of what may be started stay in Platform.
namespace platformstart {

// Starts the program as scripts name it (the Windows way: ".exe" appended unless the name ends
// with it) with exactly these arguments after it; true when it started. It then runs on its
// own: nothing waits for it.
bool startProgram(const std::string& program, const std::vector<std::string>& args);
// Hands a checked web address to the desktop's opener.
void openWebAddress(const std::string& address);

} // namespace platformstart
