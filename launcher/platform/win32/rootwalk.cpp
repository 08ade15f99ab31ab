#include <launcher/platform/backend.h>
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/rootwalk.h>
#include <launcher/platform/win32/winapi.h>

#include <algorithm>

namespace launcher::platform {
namespace {

constexpr ULONG s_shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Folders on the way are only passed through.
const Opening s_passThrough{FILE_TRAVERSE, FILE_OPEN, FILE_DIRECTORY_FILE, nullptr};

// The path of what the handle has open, from the root of its volume ("\\" for that root itself);
// empty when the system gives none. (Not the Win32 final path: some systems give none
// beyond the old length limit.)
std::wstring volumePath(HANDLE handle)
{
    std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t));
    for(int attempt = 0; attempt < 8; ++attempt) {
        auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
        if(::GetFileInformationByHandleEx(handle, FileNameInfo, info, static_cast<DWORD>(buffer.size())))
            return std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
        if(::GetLastError() != ERROR_MORE_DATA)
            return std::wstring();
        // The length it needs, where the system tells it.
        buffer.resize(std::max<size_t>(buffer.size() * 2, sizeof(FILE_NAME_INFO) + info->FileNameLength));
    }
    return std::wstring();
}

bool sameFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// Whether the elements below the root lead back to the file the handle has open, each opened
// relative to the one before without passing a reparse point. A folder moved away after it was
// opened may still be named where it was by some systems; what is there now is another file.
bool leadsBack(HANDLE root, const std::wstring& below, HANDLE handle)
{
    FileHandle at;
    for(size_t start = 0; start <= below.size();) {
        size_t end = std::min(below.find(L'\\', start), below.size());
        DWORD code = ERROR_SUCCESS;
        HANDLE next = openRelative(at.isOpen() ? toHandle(at.nativeHandle()) : root, below.substr(start, end - start),
                                   Opening{}, code);
        if(next == INVALID_HANDLE_VALUE)
            return false;
        at = FileHandle(toNative(next), std::string());
        start = end + 1;
    }
    return at.isOpen() && sameFile(toHandle(at.nativeHandle()), handle);
}

} // namespace

HANDLE openRelative(HANDLE folder, const std::wstring& name, const Opening& opening, DWORD& code)
{
    if(name.size() * sizeof(wchar_t) > 0xFFFF) {
        code = ERROR_FILENAME_EXCED_RANGE;
        return INVALID_HANDLE_VALUE;
    }
    UNICODE_STRING text{};
    text.Buffer = const_cast<PWSTR>(name.c_str());
    text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, opening.security);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    // Synchronous, as the Win32 opens are; status is always readable, so every handle can be judged.
    NTSTATUS status = winapi::NtCreateFile(&handle, opening.access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes,
                                           &io, nullptr, FILE_ATTRIBUTE_NORMAL, s_shareAll, opening.disposition,
                                           opening.options | FILE_SYNCHRONOUS_IO_NONALERT |
                                               FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT,
                                           nullptr, 0);
    if(NT_SUCCESS(status)) {
        code = ERROR_SUCCESS;
        return handle;
    }
    code = winapi::RtlNtStatusToDosError(status);
    return INVALID_HANDLE_VALUE;
}

bool markForDeletion(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition{TRUE};
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

RootWalk::RootWalk(HANDLE root, const std::string& rootPath, const std::string& name, const std::string& operation)
    : m_root(root), m_name(name), m_operation(operation), m_path(rootPath)
{}

Expected<RootWalk> RootWalk::prepare(HANDLE root, const std::string& rootPath, const std::string& name,
                                     const std::string& operation)
{
    RootWalk walk(root, rootPath, name, operation);
    if(name.empty())
        return walk.failure(ERROR_FILE_NOT_FOUND);
    // A drive, a stream or a leading separator would start somewhere else than the root.
    if(name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos)
        return walk.escapes();
    for(size_t start = 0; start <= name.size();) {
        size_t end = std::min(name.find_first_of("/\\", start), name.size());
        std::string element = name.substr(start, end - start);
        start = end + 1;
        if(element == "." || element == "..")
            return walk.escapes();
        if(element.empty())
            continue;
        auto wide = toWide(element);
        if(!wide)
            return wide.error();
        walk.m_elements.push_back(std::move(*wide));
        walk.m_texts.push_back(std::move(element));
    }
    // Names the Windows file system cannot hold (devices, trailing dots) are refused as a path is.
    if(auto checked = widePath(rootPath + "/" + name); !checked)
        return checked.error();
    return walk;
}

Expected<RootWalk> RootWalk::toParent(HANDLE root, const std::string& rootPath, const std::string& name,
                                      const std::string& operation)
{
    auto walk = prepare(root, rootPath, name, operation);
    if(!walk)
        return walk;
    if(walk->m_elements.empty())
        return walk->failure(ERROR_FILE_NOT_FOUND);
    walk->m_base = std::move(walk->m_elements.back());
    walk->m_baseText = std::move(walk->m_texts.back());
    walk->m_elements.pop_back();
    walk->m_texts.pop_back();
    if(Status error = walk->walk())
        return *error;
    return walk;
}

Expected<RootWalk> RootWalk::toFolder(HANDLE root, const std::string& rootPath, const std::string& name,
                                      const std::string& operation)
{
    if(name == ".")
        return RootWalk(root, rootPath, name, operation);
    auto walk = prepare(root, rootPath, name, operation);
    if(!walk)
        return walk;
    if(Status error = walk->walk())
        return *error;
    return walk;
}

Status RootWalk::walk()
{
    m_rootPlace = volumePath(m_root);
    if(m_rootPlace.empty())
        return failure(::GetLastError());
    for(size_t i = 0; i < m_elements.size(); ++i) {
        DWORD code = ERROR_SUCCESS;
        HANDLE handle = openRelative(folder(), m_elements[i], s_passThrough, code);
        if(handle == INVALID_HANDLE_VALUE)
            return failure(code);
        FileHandle next(toNative(handle), m_name);
        m_path += "/" + m_texts[i];
        auto status = statusOfHandle(handle, m_name, m_path);
        if(!status)
            return status.error();
        if(status->isReparse)
            return escapes();
        m_folder = std::move(next);
        reachedBeneathRoot(m_path);
    }
    // The folder may have been moved out of the root while it was walked.
    if(m_folder.isOpen())
        return judgePlace(folder());
    return std::nullopt;
}

Expected<FileHandle> RootWalk::open(Opening opening) const
{
    const bool creates = opening.disposition == FILE_CREATE;
    // What this open makes, it can take back.
    if(creates)
        opening.access |= DELETE;
    DWORD code = ERROR_SUCCESS;
    HANDLE handle = openRelative(folder(), m_base, opening, code);
    if(handle == INVALID_HANDLE_VALUE)
        return failure(code);
    FileHandle file(toNative(handle), m_name);
    if(Status error = judgePlace(handle)) {
        if(creates)
            markForDeletion(handle);
        return *error;
    }
    reachedBeneathRoot(entryPath());
    return file;
}

std::string RootWalk::entryPath() const
{
    return m_baseText.empty() ? m_path : m_path + "/" + m_baseText;
}

HANDLE RootWalk::folder() const
{
    return m_folder.isOpen() ? toHandle(m_folder.nativeHandle()) : m_root;
}

Error RootWalk::failure(DWORD code) const
{
    return windowsError(m_operation, m_name, code);
}

Error RootWalk::escapes() const
{
    return Error{(m_operation == "create" ? std::string("open") : m_operation) + " " + m_name +
                     ": path escapes from parent",
                 Condition::Other};
}

Status RootWalk::judgePlace(HANDLE handle) const
{
    std::wstring root = m_rootPlace;
    while(!root.empty() && root.back() == L'\\')
        root.pop_back();
    const std::wstring path = volumePath(handle);
    const size_t length = root.size();
    if(path.size() > length + 1 && path.compare(0, length, root) == 0 && path[length] == L'\\' &&
       leadsBack(m_root, path.substr(length + 1), handle))
        return std::nullopt;
    return escapes();
}

} // namespace launcher::platform
