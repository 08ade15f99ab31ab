#pragma once

#include <string>

namespace test {

// Gives the calling process (the threads it starts from now on, and the processes they start)
// client instance locks that no other test program's clients meet. On Linux it moves into a
// network namespace of its own with its loopback interface up: abstract sockets, such as the
// client's instance lock, belong to a namespace; threads started before stay where they were. On
// Windows the test program's own Wine prefix already does it. Returns why that failed, or an
// empty text.
std::string enterOwnNetwork();

} // namespace test
