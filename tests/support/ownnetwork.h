#pragma once

#include <string>

namespace test {

// Moves the calling process (the threads it starts from now on, and the processes they start)
// into a network namespace of its own with its loopback interface up. Abstract sockets, such as
// the client's instance lock, belong to a namespace, so clients and their locks there meet no
// others; threads started before stay where they were. Returns why that failed, or an empty text.
std::string enterOwnNetwork();

} // namespace test
