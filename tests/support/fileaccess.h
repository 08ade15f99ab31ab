#pragma once

#include <filesystem>
#include <optional>

namespace test {

// Whether nobody but the file's owner may open it: mode 0600 on POSIX systems; on Windows an
// access list whose entries let in only the owner (and the local system).
bool onlyOwnerMayOpen(const std::filesystem::path& file);

// The permission bits of a path where the system keeps them (07777 when it cannot be read); none
// on Windows, where access is an access list.
std::optional<unsigned> modeBits(const std::filesystem::path& path);

// Makes a named pipe at the path where the file system holds them (POSIX systems); false where it
// does not (Windows) or the pipe could not be made.
bool makeNamedPipe(const std::filesystem::path& path);
// The same for a local socket's entry, left bound to no open socket.
bool makeLocalSocket(const std::filesystem::path& path);

} // namespace test
