#pragma once

#include <filesystem>

namespace test {

// Whether nobody but the file's owner may open it: mode 0600 on POSIX systems; on Windows an
// access list whose entries let in only the owner (and the local system).
bool onlyOwnerMayOpen(const std::filesystem::path& file);

} // namespace test
