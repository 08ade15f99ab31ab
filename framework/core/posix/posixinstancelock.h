#pragma once

#include <string>

// The POSIX form of the instance lock: an abstract Unix stream socket named "\0<uid>:<name>",
// bound and listening while held. Another process sees it by connecting (without taking it) or
// by failing to bind the same name.
namespace posixinstancelock {

// The socket address of the lock for the current user, leading zero byte included.
std::string socketName(const std::string& name);

} // namespace posixinstancelock
