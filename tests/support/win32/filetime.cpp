/*
 * Gives an existing file a chosen time, converted from Unix time, and reports failure as false.
 */
#include <tests/support/filetime.h>

#include <framework/stdext/time.h>
#include <framework/stdext/win32/widetext.h>

#include <windows.h>

namespace test {

bool setModificationTime(const std::string& path, std::int64_t seconds, std::int64_t nanoseconds)
{
    HANDLE file = CreateFileW(stdext::utf8_to_wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if(file == INVALID_HANDLE_VALUE)
        return false;
    const auto units = static_cast<ULONGLONG>(stdext::file_time_from_unix(seconds, nanoseconds));
    // FILETIME holds the 64-bit count as two 32-bit halves, the low one first.
    FILETIME time{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
    // The null leaves the creation time alone; the access time is set along with the modification
    // time.
    const bool set = SetFileTime(file, nullptr, &time, &time);
    CloseHandle(file);
    return set;
}

} // namespace test
