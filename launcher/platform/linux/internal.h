#pragma once

#include <launcher/error.h>
#include <launcher/platform/platform.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace launcher::platform {

// A system failure as "<operation> <name>: <reason>".
inline Error systemError(const std::string& operation, const std::string& name, int code)
{
    Condition condition = Condition::Other;
    // A name below a file does not exist either, as a missing path is reported on Windows.
    if(code == ENOENT || code == ENOTDIR)
        condition = Condition::NotFound;
    else if(code == EEXIST)
        condition = Condition::Exists;
    else if(code == ELOOP)
        condition = Condition::TooManyLinks;
    // openat2 reports an escape from the root as a cross-device link.
    std::string reason = code == EXDEV ? "path escapes from parent" : std::strerror(code);
    return Error{operation + " " + name + ": " + reason, condition};
}

// The status record of a stat result; a link or a path marked by the test hook is a reparse point.
FileStatus statusFrom(const struct stat& st, const std::string& path);

} // namespace launcher::platform
