#include <tests/support/heldfile.h>

namespace test {

// POSIX opens share the file with every other open.
HeldFile::HeldFile(const std::filesystem::path&) {}

void HeldFile::release() {}

} // namespace test
