#include <framework/core/oscalls.h>

#include <framework/stdext/string.h>
#include <framework/stdext/win32/widetext.h>

#include <windows.h>

#include <vector>

namespace oscalls {

int processId()
{
    return static_cast<int>(GetCurrentProcessId());
}

// A directory longer than MAX_PATH gets a buffer of its size rather than a text cut short.
std::string currentDir()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for(;;) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if(length == 0)
            return {};
        if(length < buffer.size()) {
            std::string dir = stdext::wide_to_utf8(buffer.data(), length);
            for(char& c : dir)
                if(c == '\\')
                    c = '/';
            // Always appended, so a drive's root ends with two slashes.
            return dir + '/';
        }
        buffer.resize(length);
    }
}

int64 fileModificationTime(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if(!GetFileAttributesExW(stdext::utf8_to_wide(path).c_str(), GetFileExInfoStandard, &data))
        return 0;
    return static_cast<int64>((static_cast<uint64>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                              data.ftLastWriteTime.dwLowDateTime);
}

// The standard library's copy of this toolchain refuses to overwrite on Windows: it takes every
// two files of one drive for the same file.
bool copyFile(const std::string& from, const std::string& to)
{
    return CopyFileW(stdext::utf8_to_wide(from).c_str(), stdext::utf8_to_wide(to).c_str(), FALSE) != 0;
}

// The Latin-1 characters go to the system as they are, so that a name means the same file
// whatever the system's ANSI code page.
std::filesystem::path logFilePath(const std::string& name)
{
    const std::string latin1 = stdext::utf8_to_latin1(name);
    if(stdext::latin1_to_utf8(latin1) != name)
        return {};
    std::wstring wide;
    for(const char c : latin1)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return std::filesystem::path(wide);
}

const char* lineEnding()
{
    return "\r\n";
}

} // namespace oscalls
