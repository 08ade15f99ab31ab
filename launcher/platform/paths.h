#pragma once

#include <string>
#include <string_view>

// Path syntax of the system. Inside the launcher a path is UTF-8 with "/" between its elements on
// every system; the platform layer turns it into the system's form at every system call.
namespace launcher::platform {

// Whether the path starts at a file system root: "/" on POSIX systems, a drive ("C:/") or a share
// ("//server/share") on Windows.
bool isAbsolutePath(std::string_view path);
// Whether the path names the root of a file system, above which there is nothing to walk up to:
// "/" on POSIX systems; on Windows a drive ("C:", "C:/") or a share ("//server/share").
bool isFileSystemRoot(std::string_view path);
// The volume at the front of an absolute path: on Windows its drive ("C:") or its share
// ("//server/share", as far as the path names one); empty on POSIX systems and for other paths.
std::string_view volumeOf(std::string_view path);
// The shortest equivalent of a path of this system: cleanPath with the volume at its front kept
// as it is, and ".." never climbing above it (cleanPath alone makes a share's "//" a "/").
std::string cleanSystemPath(std::string_view path);
// A path given by the user in the launcher's inside form.
std::string internalPath(std::string path);
// An inside path in the form the system's own programs read ("\" between elements on Windows),
// for texts that leave the launcher such as a shortcut's arguments.
std::string systemPath(std::string path);

} // namespace launcher::platform
