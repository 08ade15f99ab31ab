#pragma once

#include <launcher/error.h>
#include <launcher/platform/filehandle.h>
#include <launcher/platform/platform.h>

#include <cstdint>
#include <string>

// The platform layer's inner seam, between the code every system shares and each system's
// backend beneath it. Callers of the platform layer use the other headers here instead.
namespace launcher::platform {

// What each backend provides.

// Asks the system whether a process holds the mutex of exactly this name, without taking it.
MutexProbe systemMutexProbe(const std::string& name);
// Bytes the calling user may still write on the file system that holds path, as the system counts them.
Expected<int64_t> systemDiskFreeSpace(const std::string& path);
// Opens the existing file at the absolute path for writing, never through a link as its last element.
Expected<FileHandle> openPathForWriting(const std::string& path);
// The system's conversion of a numeric address text (inet_pton): 1 when text is an address of the
// system's family (AF_INET, AF_INET6), which then fills bytes.
int addressFromText(int family, const char* text, void* bytes);

// What the shared code offers the backends.

// The status of the entry at path as the platform layer reports it: the system's, unless a test
// marked the path as a reparse point. Every status that names its path passes through here.
FileStatus reportedStatus(FileStatus status, const std::string& path);
// Runs the hook setRootOpenHook set, if any, as an open beneath a root reaches path.
void reachedBeneathRoot(const std::string& path);
// The failure of lockRoot when "launcher.lock" is not a file but kind ("folder", "named pipe", ...).
Error lockOfWrongKind(const std::string& kind);

} // namespace launcher::platform
