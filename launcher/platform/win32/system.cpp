/*
 * Answers the launcher's questions to Windows about file status, environment, clock, its own paths
 * and its arguments, and makes folders and private files. Results are turned into the launcher's
 * strings and units on the way out, with times in nanoseconds since 1970. createDirectories relies
 * on statPath, which opens a path without following a link at its end and hands the handle to
 * statusOfHandle. Texts of unknown length share one loop with a growing buffer.
 */
#include <launcher/platform/paths.h>
#include <launcher/platform/backend.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/winapi.h>

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

namespace launcher::platform {
namespace {

// 100-nanosecond units between 1601-01-01 and 1970-01-01.
constexpr int64_t s_epochOffset = 116444736000000000;

// The two halves form one 64-bit count. A time one second after 1970 began lies 10000000 units
// past the offset and gives 1000000000.
int64_t unixNanos(const FILETIME& time)
{
    int64_t units = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (units - s_epochOffset) * 100;
}

// Gives C:/a for C:/a/b. A path without a slash comes back unchanged, which createDirectories uses
// to end its climb.
std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

// A text the system hands out in a growing buffer: the call answers the length it needs.
template<typename Call>
std::wstring grownText(Call call)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for(;;) {
        DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if(length == 0)
            return std::wstring();
        // A length equal to the size counts as cut, since the terminator needs a place too.
        if(length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        // Sizes run 260, 520, 1040 and so on up to 33280, the first past this limit. If that is
        // still too short the answer is empty, the same as for a failed call or an empty text.
        if(buffer.size() >= 32768)
            return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

// Asking only for attributes and sharing everything lets this succeed beside other programs' open
// handles. The caller closes the handle.
HANDLE openAttributes(const std::wstring& path)
{
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

Expected<FileStatus> statusOfHandle(HANDLE handle, const std::string& name, const std::string& path)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if(!::GetFileInformationByHandle(handle, &info))
        return windowsError("stat", name, ::GetLastError());
    FileStatus status;
    bool reparse = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if(reparse) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if(::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
            status.isSymlink = tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
    }
    bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Only the symbolic-link tag sets isSymlink. A junction to a folder therefore counts here as
    // both a directory and a reparse point, while a symbolic link to a folder is no directory.
    status.isDirectory = folder && !status.isSymlink;
    status.isRegular = !folder && !status.isSymlink && ::GetFileType(handle) == FILE_TYPE_DISK;
    status.isReparse = reparse;
    status.size = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status.device = info.dwVolumeSerialNumber;
    status.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.links = info.nNumberOfLinks;
    status.modifiedNanos = unixNanos(info.ftLastWriteTime);
    return reportedStatus(status, path);
}

Expected<FileStatus> statPath(const std::string& path)
{
    auto wide = widePath(path);
    if(!wide)
        return wide.error();
    HANDLE handle = openAttributes(*wide);
    if(handle == INVALID_HANDLE_VALUE)
        return windowsError("lstat", path, ::GetLastError());
    auto status = statusOfHandle(handle, path, path);
    ::CloseHandle(handle);
    return status;
}

Status createDirectories(const std::string& path, unsigned mode)
{
    auto wide = widePath(path);
    if(!wide)
        return wide.error();
    // An existing folder is enough, whatever its rights; mode applies only to folders made here. A
    // file or symbolic link in the way is an error.
    if(auto status = statPath(path)) {
        if(status->isDirectory)
            return std::nullopt;
        return windowsError("mkdir", path, ERROR_DIRECTORY);
    }
    // Parents come first: with only C:/a present, C:/a/b/c climbs to C:/a, then makes C:/a/b and
    // last C:/a/b/c.
    std::string parent = folderOf(internalPath(path));
    if(parent != path && !parent.empty() && !isFileSystemRoot(path))
        if(Status error = createDirectories(parent, mode))
            return error;
    PrivateSecurity security;
    SECURITY_ATTRIBUTES* attributes = nullptr;
    if(privateMode(mode) && !(attributes = security.attributes()))
        return fail("mkdir " + path + ": the user's access rights could not be made");
    // Another process may have made the folder since statPath looked, so ERROR_ALREADY_EXISTS is
    // not a failure.
    if(!::CreateDirectoryW(wide->c_str(), attributes) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return windowsError("mkdir", path, ::GetLastError());
    return std::nullopt;
}

// An unset variable, an empty one and a name that cannot be made wide all give an empty text.
std::string environment(const std::string& name)
{
    auto wide = toWide(name);
    if(!wide)
        return std::string();
    return fromWide(grownText([&](wchar_t* buffer, DWORD size) {
        DWORD length = ::GetEnvironmentVariableW(wide->c_str(), buffer, size);
        return length;
    }));
}

// LOCALAPPDATA when set, as on every system; else the user's known folder.
std::string localApplicationData()
{
    std::string local = environment("LOCALAPPDATA");
    if(!local.empty())
        return internalPath(local);
    wchar_t* path = nullptr;
    std::string found;
    if(SUCCEEDED(winapi::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path)) && path)
        found = internalFromWide(path);
    winapi::CoTaskMemFree(path);
    return found;
}

int64_t unixTimeNanos()
{
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    return unixNanos(now);
}

Expected<std::string> executablePath()
{
    std::wstring path = grownText([](wchar_t* buffer, DWORD size) {
        DWORD length = ::GetModuleFileNameW(nullptr, buffer, size);
        // A cut name fills the whole buffer.
        return length == size ? size : length;
    });
    if(path.empty())
        return windowsError("GetModuleFileNameW", "executable", ::GetLastError());
    return internalFromWide(path);
}

Expected<std::string> workingDirectory()
{
    std::wstring path = grownText([](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
    if(path.empty())
        return windowsError("getcwd", ".", ::GetLastError());
    return internalFromWide(path);
}

// Reads the Unicode command line instead of the parameters, whose text depends on the code page,
// and leaves out the program's name at index 0. If splitting fails, the list is empty.
std::vector<std::string> programArguments(int, char**)
{
    int count = 0;
    wchar_t** arguments = winapi::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> out;
    for(int i = 1; arguments && i < count; ++i)
        out.push_back(fromWide(arguments[i]));
    if(arguments)
        ::LocalFree(arguments);
    return out;
}

// A write to a closed connection fails with an error code here; no signal ends the process.
void ignoreBrokenPipes() {}

// The rights are set before the first byte is written, so new content is not put under an older,
// wider access list. An error from closing counts as a failed write.
Status writePrivateFile(const std::string& path, const std::string& bytes)
{
    auto wide = widePath(path);
    if(!wide)
        return wide.error();
    PrivateSecurity security;
    if(!security.attributes())
        return fail("open " + path + ": the user's access rights could not be made");
    // WRITE_DAC lets applyTo change the access list through this same handle.
    HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_WRITE | WRITE_DAC, FILE_SHARE_READ, security.attributes(),
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if(handle == INVALID_HANDLE_VALUE)
        return windowsError("open", path, ::GetLastError());
    FileHandle file(toNative(handle), path);
    // A file that existed keeps its old rights through CREATE_ALWAYS; they are replaced here.
    if(Status error = security.applyTo(handle, path))
        return error;
    if(Status error = file.write(bytes.data(), bytes.size()))
        return error;
    return file.close();
}

} // namespace launcher::platform
