#include <launcher/platform/paths.h>
#include <launcher/platform/windows/internal.h>
#include <launcher/platform/windows/winapi.h>

#include <vector>

namespace launcher::platform {
namespace {

constexpr DWORD s_shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Error escapes(const std::string& operation, const std::string& name)
{
    return Error{(operation == "create" ? std::string("open") : operation) + " " + name + ": path escapes from parent",
                 Condition::Other};
}

// A failure about a folder on the way, told about the name asked for.
Error relabelled(Error error, const std::string& from, const std::string& to)
{
    if(error.text.compare(0, from.size(), from) == 0)
        error.text = to + error.text.substr(from.size());
    return error;
}

// The system path of a name beneath the root. The name must stay below the root: no drive,
// no leading separator, no "." or ".." element; and no folder on its way may be a link or a
// junction, since the system would follow it out of the root.
Expected<std::wstring> beneath(const RootDir& root, const std::string& name, const std::string& operation)
{
    if(name.empty())
        return windowsError(operation, name, ERROR_FILE_NOT_FOUND);
    if(name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos)
        return escapes(operation, name);
    std::vector<std::string> elements;
    for(size_t start = 0;;) {
        size_t slash = name.find_first_of("/\\", start);
        elements.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if(elements.back() == "." || elements.back() == "..")
            return escapes(operation, name);
        if(slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string folder = root.path();
    for(size_t i = 0; i + 1 < elements.size(); ++i) {
        const std::string& element = elements[i];
        if(!element.empty()) {
            folder += "/" + element;
            auto status = statPath(folder);
            if(!status)
                return relabelled(status.error(), "lstat " + folder + ": ", operation + " " + name + ": ");
            if(status->isReparse || status->isSymlink)
                return escapes(operation, name);
            if(!status->isDirectory)
                return windowsError(operation, name, ERROR_DIRECTORY);
        }
    }
    auto wide = widePath(root.path() + "/" + name);
    if(!wide)
        return wide.error();
    return *wide;
}

Expected<FileHandle> openFile(const RootDir& root, const std::string& name, DWORD access, DWORD disposition,
                              DWORD flags, unsigned mode)
{
    const std::string operation = disposition == CREATE_NEW ? "create" : "open";
    auto path = beneath(root, name, operation);
    if(!path)
        return path.error();
    PrivateSecurity security;
    SECURITY_ATTRIBUTES* attributes = nullptr;
    if(disposition == CREATE_NEW && privateMode(mode) && !(attributes = security.attributes()))
        return fail("open " + name + ": the user's access rights could not be made");
    HANDLE handle = ::CreateFileW(path->c_str(), access, s_shareAll, attributes, disposition,
                                  flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if(handle == INVALID_HANDLE_VALUE)
        return windowsError(operation, name, ::GetLastError());
    return FileHandle(handleToInt(handle), name);
}

// Opens the entry itself (a link is not followed) to read and change its attributes; DELETE
// access makes the open fail with a sharing violation while another program holds the entry
// without letting others remove it.
HANDLE openEntry(const std::wstring& path)
{
    return ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, s_shareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool setAttributes(const std::wstring& path, DWORD attributes)
{
    HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, s_shareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if(handle == INVALID_HANDLE_VALUE)
        return false;
    FILE_BASIC_INFO basic{};
    // Zero times are left as they are.
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    bool set = ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    ::CloseHandle(handle);
    return set;
}

// The system refuses to remove or replace a read-only entry. Its attribute is cleared for one
// more try and put back when that fails too. An entry held by another program is told as such.
// A file with more than one name keeps its attribute: the attribute belongs to the file, whose
// other names may lie outside the root. Returns the final error code, ERROR_SUCCESS on success.
template<typename Operation>
DWORD retryWritable(const std::wstring& entry, DWORD code, Operation operation)
{
    if(code != ERROR_ACCESS_DENIED)
        return code;
    HANDLE handle = openEntry(entry);
    if(handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : code;
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if(!known || !(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) || info.nNumberOfLinks > 1)
        return code;
    if(!setAttributes(entry, info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY))
        return code;
    if(operation())
        return ERROR_SUCCESS;
    DWORD again = ::GetLastError();
    setAttributes(entry, info.dwFileAttributes);
    return again;
}

} // namespace

Expected<RootDir> RootDir::open(const std::string& path)
{
    auto wide = widePath(path);
    if(!wide)
        return wide.error();
    // Without delete sharing, the root cannot be renamed or replaced while it is open.
    HANDLE handle =
        ::CreateFileW(wide->c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if(handle == INVALID_HANDLE_VALUE)
        return windowsError("open", path, ::GetLastError());
    auto status = statusOfHandle(handle, path, std::string());
    if(!status || !status->isDirectory) {
        ::CloseHandle(handle);
        return windowsError("open", path, ERROR_DIRECTORY);
    }
    RootDir root;
    root.m_fd = handleToInt(handle);
    root.m_path = internalPath(path);
    return root;
}

void RootDir::close()
{
    if(m_fd >= 0)
        ::CloseHandle(intToHandle(m_fd));
    m_fd = -1;
}

Expected<FileHandle> RootDir::openRead(const std::string& name) const
{
    return openFile(*this, name, GENERIC_READ, OPEN_EXISTING, 0, 0);
}

Expected<FileHandle> RootDir::openReadNoFollow(const std::string& name) const
{
    auto file = openFile(*this, name, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, 0);
    if(!file)
        return file;
    auto status = file->status();
    if(status && status->isReparse)
        return Error{"open " + name + ": the file is a link or reparse point", Condition::TooManyLinks};
    return file;
}

Expected<FileHandle> RootDir::createExclusive(const std::string& name, unsigned mode) const
{
    // Its status is asked for too, which writing alone does not allow.
    return openFile(*this, name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, mode);
}

Expected<FileStatus> RootDir::statNoFollow(const std::string& name) const
{
    auto path = beneath(*this, name, "lstat");
    if(!path)
        return path.error();
    HANDLE handle = openAttributes(*path);
    if(handle == INVALID_HANDLE_VALUE)
        return windowsError("lstat", name, ::GetLastError());
    auto status = statusOfHandle(handle, name, m_path + "/" + name);
    ::CloseHandle(handle);
    return status;
}

Status RootDir::rename(const std::string& from, const std::string& to) const
{
    auto source = beneath(*this, from, "rename");
    if(!source)
        return source.error();
    auto target = beneath(*this, to, "rename");
    if(!target)
        return target.error();
    auto move = [&] {
        return winapi::MoveFileExW(source->c_str(), target->c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    };
    if(move())
        return std::nullopt;
    // Only a read-only target refuses; the entry that moves may be read-only.
    if(DWORD code = retryWritable(*target, ::GetLastError(), move); code != ERROR_SUCCESS)
        return windowsError("rename", from + " " + to, code);
    return std::nullopt;
}

Status RootDir::remove(const std::string& name) const
{
    auto path = beneath(*this, name, "remove");
    if(!path)
        return path.error();
    DWORD attributes = ::GetFileAttributesW(path->c_str());
    if(attributes == INVALID_FILE_ATTRIBUTES)
        return windowsError("remove", name, ::GetLastError());
    // A folder, or a folder link, goes without touching what it points to.
    auto removal = [&] {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(path->c_str())
                                                       : ::DeleteFileW(path->c_str());
    };
    if(removal())
        return std::nullopt;
    if(DWORD code = retryWritable(*path, ::GetLastError(), removal); code != ERROR_SUCCESS)
        return windowsError("remove", name, code);
    return std::nullopt;
}

Status RootDir::makeDirectory(const std::string& name, unsigned mode) const
{
    auto path = beneath(*this, name, "mkdir");
    if(!path)
        return path.error();
    PrivateSecurity security;
    SECURITY_ATTRIBUTES* attributes = nullptr;
    if(privateMode(mode) && !(attributes = security.attributes()))
        return fail("mkdir " + name + ": the user's access rights could not be made");
    if(!::CreateDirectoryW(path->c_str(), attributes))
        return windowsError("mkdir", name, ::GetLastError());
    return std::nullopt;
}

Expected<std::vector<std::string>> RootDir::list(const std::string& name) const
{
    auto path = name == "." ? widePath(m_path) : beneath(*this, name, "open");
    if(!path)
        return path.error();
    WIN32_FIND_DATAW entry{};
    HANDLE find =
        ::FindFirstFileExW((*path + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if(find == INVALID_HANDLE_VALUE)
        return windowsError("open", name, ::GetLastError());
    std::vector<std::string> names;
    do {
        std::wstring entryName = entry.cFileName;
        if(entryName != L"." && entryName != L"..")
            names.push_back(fromWide(entryName));
    } while(::FindNextFileW(find, &entry));
    DWORD code = ::GetLastError();
    ::FindClose(find);
    if(code != ERROR_NO_MORE_FILES)
        return windowsError("readdir", name, code);
    return names;
}

} // namespace launcher::platform
