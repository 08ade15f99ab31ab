#include <launcher/platform/paths.h>
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/rootwalk.h>
#include <launcher/platform/win32/winapi.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace launcher::platform {
namespace {

// The entry's attributes, FILE_ATTRIBUTE_NORMAL for none.
bool setAttributes(HANDLE handle, DWORD attributes)
{
    FILE_BASIC_INFO basic{};
    // Zero times are left as they are.
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

// The system refuses to remove or replace a read-only entry. Its attribute is cleared for one
// more try and put back when that fails too. A file with more than one name keeps its attribute:
// the attribute belongs to the file, whose other names may lie outside the root. The entry is
// opened by open (none: nothing to clear). Returns the final error code, ERROR_SUCCESS on success.
template<typename Open, typename Operation>
DWORD retryWritable(Open open, DWORD code, Operation operation)
{
    if(code != ERROR_ACCESS_DENIED)
        return code;
    BY_HANDLE_FILE_INFORMATION info{};
    {
        auto entry = open();
        if(!entry)
            return code;
        HANDLE handle = toHandle(entry->nativeHandle());
        if(!::GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ||
           info.nNumberOfLinks > 1)
            return code;
        if(!setAttributes(handle, info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY))
            return code;
    }
    if(operation())
        return ERROR_SUCCESS;
    DWORD again = ::GetLastError();
    if(auto entry = open())
        setAttributes(toHandle(entry->nativeHandle()), info.dwFileAttributes);
    return again;
}

// What an entry's attributes are changed through.
const Opening s_attributes{FILE_WRITE_ATTRIBUTES, FILE_OPEN, 0, nullptr};

// The names in an open folder, without "." and "..".
Expected<std::vector<std::string>> entriesOf(HANDLE folder, const std::string& name)
{
    std::vector<std::string> names;
    std::vector<unsigned char> buffer(65536);
    for(bool first = true;; first = false) {
        if(!::GetFileInformationByHandleEx(folder, first ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo,
                                           buffer.data(), static_cast<DWORD>(buffer.size()))) {
            DWORD code = ::GetLastError();
            if(code == ERROR_NO_MORE_FILES)
                return names;
            return windowsError("readdir", name, code);
        }
        for(size_t offset = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer.data() + offset);
            std::wstring entryName(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if(entryName != L"." && entryName != L"..")
                names.push_back(fromWide(entryName));
            if(entry->NextEntryOffset == 0)
                break;
            offset += entry->NextEntryOffset;
        }
    }
}

// Whether the folder holds anything; a listing that fails counts as not empty.
bool holdsEntries(HANDLE folder, const std::string& name)
{
    DWORD code = ERROR_SUCCESS;
    HANDLE listing =
        openRelative(folder, std::wstring(), Opening{FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE}, code);
    if(listing == INVALID_HANDLE_VALUE)
        return true;
    FileHandle owned(toNative(listing), name);
    auto names = entriesOf(listing, name);
    return !names || !names->empty();
}

// Moves the open entry to base in the folder, replacing what is there.
bool renameByHandle(HANDLE entry, HANDLE folder, const std::wstring& base)
{
    const size_t bytes = base.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = folder;
    rename->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(buffer.data() + offsetof(FILE_RENAME_INFO, FileName), base.data(), bytes);
    // Through the native call: not every system takes a folder handle through the Win32 one.
    IO_STATUS_BLOCK io{};
    NTSTATUS status =
        winapi::NtSetInformationFile(entry, &io, rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
    if(NT_SUCCESS(status))
        return true;
    ::SetLastError(winapi::RtlNtStatusToDosError(status));
    return false;
}

// Creates the last element of name, failing when anything is there; a private mode gives the user
// alone access to it.
Expected<FileHandle> createBeneath(HANDLE root, const std::string& rootPath, const std::string& name,
                                   const std::string& operation, unsigned mode, Opening opening)
{
    auto walk = RootWalk::toParent(root, rootPath, name, operation);
    if(!walk)
        return walk.error();
    PrivateSecurity security;
    if(privateMode(mode)) {
        if(!security.attributes())
            return fail((operation == "create" ? std::string("open") : operation) + " " + name +
                        ": the user's access rights could not be made");
        opening.security = security.attributes()->lpSecurityDescriptor;
    }
    return walk->open(opening);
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
    root.m_handle = toNative(handle);
    root.m_path = internalPath(path);
    return root;
}

void RootDir::close()
{
    if(isOpen())
        ::CloseHandle(toHandle(m_handle));
    m_handle = s_noHandle;
}

Expected<FileHandle> RootDir::openRead(const std::string& name) const
{
    auto walk = RootWalk::toParent(toHandle(m_handle), m_path, name, "open");
    if(!walk)
        return walk.error();
    auto file = walk->open(Opening{GENERIC_READ, FILE_OPEN, 0, nullptr});
    if(!file)
        return file;
    // No link is followed here, so none can lead out of the root.
    auto status = statusOfHandle(toHandle(file->nativeHandle()), name, walk->entryPath());
    if(!status)
        return status.error();
    if(status->isReparse)
        return Error{"open " + name + ": the file is a link or reparse point", Condition::TooManyLinks};
    return file;
}

Expected<FileHandle> RootDir::openReadNoFollow(const std::string& name) const
{
    return openRead(name);
}

Expected<FileHandle> RootDir::createExclusive(const std::string& name, unsigned mode) const
{
    return createBeneath(toHandle(m_handle), m_path, name, "create", mode,
                         Opening{GENERIC_WRITE, FILE_CREATE, FILE_NON_DIRECTORY_FILE, nullptr});
}

Expected<FileStatus> RootDir::statNoFollow(const std::string& name) const
{
    auto walk = RootWalk::toParent(toHandle(m_handle), m_path, name, "lstat");
    if(!walk)
        return walk.error();
    auto entry = walk->open(Opening{});
    if(!entry)
        return entry.error();
    return statusOfHandle(toHandle(entry->nativeHandle()), name, walk->entryPath());
}

Status RootDir::rename(const std::string& from, const std::string& to) const
{
    auto source = RootWalk::toParent(toHandle(m_handle), m_path, from, "rename");
    if(!source)
        return source.error();
    auto target = RootWalk::toParent(toHandle(m_handle), m_path, to, "rename");
    if(!target)
        return target.error();
    // The entry that moves is the entry itself, a link included; it may be read-only.
    auto entry = source->open(Opening{DELETE, FILE_OPEN, 0, nullptr});
    if(!entry)
        return entry.error();
    auto move = [&] { return renameByHandle(toHandle(entry->nativeHandle()), target->folder(), target->base()); };
    if(move())
        return std::nullopt;
    // Only a read-only target refuses.
    if(DWORD code = retryWritable([&] { return target->open(s_attributes); }, ::GetLastError(), move);
       code != ERROR_SUCCESS)
        return windowsError("rename", from + " " + to, code);
    return std::nullopt;
}

Status RootDir::remove(const std::string& name) const
{
    auto walk = RootWalk::toParent(toHandle(m_handle), m_path, name, "remove");
    if(!walk)
        return walk.error();
    // DELETE access makes the open fail with a sharing violation while another program holds the
    // entry without letting others remove it. A folder link goes without touching what it points to.
    auto entry = walk->open(Opening{DELETE | FILE_WRITE_ATTRIBUTES, FILE_OPEN, 0, nullptr});
    if(!entry)
        return entry.error();
    HANDLE handle = toHandle(entry->nativeHandle());
    auto status = statusOfHandle(handle, name, walk->entryPath());
    if(!status)
        return status.error();
    // Some systems take a folder's deletion without a word and then keep it because it holds
    // something; such a folder is refused first, as the others refuse it.
    if(status->isDirectory && !status->isReparse && holdsEntries(handle, name))
        return windowsError("remove", name, ERROR_DIR_NOT_EMPTY);
    auto removal = [&] { return markForDeletion(handle); };
    if(removal())
        return std::nullopt;
    if(DWORD code = retryWritable([&] { return walk->open(s_attributes); }, ::GetLastError(), removal);
       code != ERROR_SUCCESS)
        return windowsError("remove", name, code);
    return std::nullopt;
}

Status RootDir::makeDirectory(const std::string& name, unsigned mode) const
{
    auto folder = createBeneath(toHandle(m_handle), m_path, name, "mkdir", mode,
                                Opening{FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE, nullptr});
    if(!folder)
        return folder.error();
    return folder->close();
}

Expected<std::vector<std::string>> RootDir::list(const std::string& name) const
{
    auto walk = RootWalk::toFolder(toHandle(m_handle), m_path, name, "open");
    if(!walk)
        return walk.error();
    // A listing of its own: a folder handle keeps where its listing stands.
    DWORD code = ERROR_SUCCESS;
    HANDLE listing = openRelative(walk->folder(), std::wstring(),
                                  Opening{FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE, nullptr}, code);
    if(listing == INVALID_HANDLE_VALUE)
        return walk->failure(code);
    FileHandle owned(toNative(listing), name);
    return entriesOf(listing, name);
}

Status RootDir::removeTree(const std::string& name) const
{
    // Every step opens its entry by handle, judged by what it is and where it lies, so the walk
    // may go by names; the folders still to empty are kept in a list, not on the call stack.
    struct Pending
    {
        std::string name;
        bool listed = false;
    };
    Status first;
    auto note = [&first](Status error) {
        if(error && !first && !error->notFound())
            first = std::move(error);
    };
    std::vector<Pending> pending{{name}};
    while(!pending.empty()) {
        Pending current = pending.back();
        if(current.listed) {
            pending.pop_back();
            note(remove(current.name));
            continue;
        }
        pending.back().listed = true;
        auto status = statNoFollow(current.name);
        if(!status) {
            pending.pop_back();
            note(status.error());
            continue;
        }
        // A link or reparse point goes as itself.
        if(!status->isDirectory || status->isSymlink || status->isReparse)
            continue;
        auto names = list(current.name);
        if(!names) {
            note(names.error());
            continue;
        }
        for(const std::string& entry : *names)
            pending.push_back({current.name + "/" + entry});
    }
    return first;
}

} // namespace launcher::platform
