#pragma once

#include <cstdint>
#include <string>

namespace test {

// Sets the file's modification time to the Unix time given to the nanosecond (the system keeps
// what it can of it: 100 ns on Windows); false when it cannot.
bool setModificationTime(const std::string& path, std::int64_t seconds, std::int64_t nanoseconds);

} // namespace test
