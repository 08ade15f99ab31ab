#pragma once

#include <string>

// The system the tests run on, for the few expectations that differ between systems; one backend
// each (posix/testsystem.cpp, win32/testsystem.cpp).
namespace test {

bool onWindows();

// An absolute path of the system's from a POSIX one: the same on POSIX systems, on drive C: on
// Windows.
std::string systemPath(const std::string& posixPath);

} // namespace test
