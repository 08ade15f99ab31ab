#pragma once

#include <launcher/error.h>
#include <launcher/platform/platform.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace launcher::platform {

// The descriptor that a handle of the seam carries.
inline int descriptorOf(NativeHandle handle)
{
    return static_cast<int>(handle);
}

// Whether a refused access by operation means that the folder cannot be written.
inline bool refusedWrite(const std::string& operation, int code)
{
    if(code == EROFS)
        return true;
    bool writes = operation == "mkdir" || operation == "rename" || operation == "remove" || operation == "write" ||
                  operation == "chmod" || operation == "create";
    return writes && (code == EACCES || code == EPERM);
}

// A system failure as "<operation> <name>: <reason>". Creating a file is reported as "open".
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
    else if(code == ENOSPC || code == EDQUOT)
        condition = Condition::NoSpace;
    else if(refusedWrite(operation, code))
        condition = Condition::ReadOnly;
    // openat2 reports an escape from the root as a cross-device link.
    std::string reason = code == EXDEV ? "path escapes from parent" : std::strerror(code);
    return Error{(operation == "create" ? std::string("open") : operation) + " " + name + ": " + reason, condition};
}

// A system error number as the HRESULT the shell would answer for it.
uint32_t hresultFromErrno(int code);

// The status record of a stat result, as reported for path; a link is a reparse point.
FileStatus statusFrom(const struct stat& st, const std::string& path);

} // namespace launcher::platform
