/*
 * Opens, creates, replaces, moves and deletes files by path, and reads and writes shortcuts
 * through the shell's COM objects. Paths arrive as the launcher's strings and are made wide before
 * the system sees them. Loading and saving both run as callbacks inside withShortcut, which
 * supplies the link object and its file interface and releases them afterwards. A Status that is
 * empty means success.
 */
#include <launcher/shortcuts.h>
#include <launcher/platform/backend.h>
#include <launcher/platform/paths.h>
#include <launcher/platform/shortcutfiles.h>
#include <launcher/platform/win32/apartment.h>
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/winapi.h>

#include <functional>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace launcher::platform {
namespace {

// A text field read back: 32768 units with its terminator at most.
constexpr int s_fieldBuffer = 32768;

// The two flags open a reparse point itself rather than what it leads to, and let folders be
// opened too. mode counts only with CREATE_NEW: an existing file keeps the rights it has.
Expected<FileHandle> openPath(const std::string& path, DWORD access, DWORD share, DWORD disposition, unsigned mode)
{
    auto wide = widePath(path);
    if(!wide)
        return wide.error();
    // Must outlive the CreateFileW call, since attributes may point into it.
    PrivateSecurity security;
    SECURITY_ATTRIBUTES* attributes = nullptr;
    if(disposition == CREATE_NEW && privateMode(mode) && !(attributes = security.attributes()))
        return fail("open " + path + ": the user's access rights could not be made");
    HANDLE handle = ::CreateFileW(wide->c_str(), access, share, attributes, disposition,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if(handle == INVALID_HANDLE_VALUE)
        return windowsError("open", path, ::GetLastError());
    return FileHandle(toNative(handle), path);
}

// A thread already in another apartment goes on in it.
Status apartmentError(const Apartment& apartment)
{
    if(!apartment.failed())
        return std::nullopt;
    return shortcutHRESULT("COM initialization", static_cast<uint32_t>(apartment.result()));
}

// Runs use with a new shell-link object and its file interface, released on every way out.
Status withShortcut(const std::function<Status(IShellLinkW*, IPersistFile*)>& use)
{
    // Declared before the interfaces, so that COM stays initialized until both have been released.
    Apartment apartment;
    if(Status error = apartmentError(apartment))
        return error;
    IShellLinkW* link = nullptr;
    HRESULT hr = winapi::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                          reinterpret_cast<void**>(&link));
    if(Status error = shortcutHRESULT("creation", static_cast<uint32_t>(hr)))
        return error;
    IPersistFile* persist = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
    Status result = shortcutHRESULT("persistence interface", static_cast<uint32_t>(hr));
    // An empty result means the interface was obtained; otherwise use is not called, as it would
    // have no way to load or save.
    if(!result)
        result = use(link, persist);
    if(persist)
        persist->Release();
    link->Release();
    return result;
}

// One text field through a read call that fills a buffer of s_fieldBuffer units.
Status readField(const std::function<HRESULT(wchar_t*, int)>& call, std::string& out)
{
    std::wstring buffer(s_fieldBuffer, L'\0');
    if(Status error = shortcutHRESULT("read field", static_cast<uint32_t>(call(buffer.data(), s_fieldBuffer))))
        return error;
    // The buffer starts as all zeros, so a field of three characters gives length 3 and an
    // untouched buffer gives an empty text. Only a buffer without a zero is refused, since its
    // text may have been cut.
    size_t length = buffer.find(L'\0');
    if(length == std::wstring::npos)
        return fail("shortcut field exceeds supported length");
    out = fromWide(buffer.substr(0, length));
    return std::nullopt;
}

// Puts from in place of to through move, which answers like the system's calls.
Status renamePath(const std::string& from, const std::string& to, BOOL (*move)(const wchar_t*, const wchar_t*))
{
    auto source = widePath(from);
    if(!source)
        return source.error();
    auto target = widePath(to);
    if(!target)
        return target.error();
    if(!move(source->c_str(), target->c_str()))
        return windowsError("rename", from + " " + to, ::GetLastError());
    return std::nullopt;
}

Status setField(HRESULT hr)
{
    return shortcutHRESULT("set field", static_cast<uint32_t>(hr));
}

} // namespace

// Sharing only reads keeps others from writing, renaming or deleting the file while the handle is
// open, the kind of hold loadShellLink relies on.
Expected<FileHandle> openPathNoFollow(const std::string& path)
{
    return openPath(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
}

// Fails when something already stands at path, a link included. Nothing is shared, so others
// cannot open the file for reading or writing until the handle closes.
Expected<FileHandle> createPathExclusive(const std::string& path, unsigned mode)
{
    return openPath(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, CREATE_NEW, mode);
}

// OPEN_EXISTING neither creates nor empties the file, so old bytes past what is written stay
// unless the caller cuts them off.
Expected<FileHandle> openPathForWriting(const std::string& path)
{
    return openPath(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, 0);
}

// For a symbolic link to a file, the link goes and its target stays. A folder is refused.
Status removePath(const std::string& path)
{
    auto wide = widePath(path);
    if(!wide)
        return wide.error();
    if(!::DeleteFileW(wide->c_str()))
        return windowsError("remove", path, ::GetLastError());
    return std::nullopt;
}

// ReplaceFileW takes the file to be replaced first, hence the swapped arguments. It needs a file
// already at to, while movePathWriteThrough needs the place to be free. No backup is kept.
Status replacePath(const std::string& from, const std::string& to)
{
    return renamePath(from, to, [](const wchar_t* source, const wchar_t* target) {
        return winapi::ReplaceFileW(target, source, nullptr, 0, nullptr, nullptr);
    });
}

// Without MOVEFILE_REPLACE_EXISTING: a file already at to makes it fail.
Status movePathWriteThrough(const std::string& from, const std::string& to)
{
    return renamePath(from, to, [](const wchar_t* source, const wchar_t* target) {
        // Returns only after the move has reached the disk. Copying is not allowed, so a move to
        // another volume fails.
        return winapi::MoveFileExW(source, target, MOVEFILE_WRITE_THROUGH);
    });
}

// The shell's own reader; the file stays open meanwhile, so it cannot be swapped.
Expected<shortcutInfo> loadShellLink(FileHandle&, const std::string& path)
{
    auto wide = widePath(path, false);
    if(!wide)
        return wide.error();
    shortcutInfo info;
    Status error = withShortcut([&](IShellLinkW* link, IPersistFile* persist) -> Status {
        if(Status failed = shortcutHRESULT("load", static_cast<uint32_t>(persist->Load(wide->c_str(), STGM_READ))))
            return failed;
        // SLGP_RAWPATH gives the target as stored, with environment variables left unexpanded.
        if(Status failed =
               readField([&](wchar_t* buffer, int size) { return link->GetPath(buffer, size, nullptr, SLGP_RAWPATH); },
                         info.Target))
            return failed;
        if(Status failed =
               readField([&](wchar_t* buffer, int size) { return link->GetArguments(buffer, size); }, info.Arguments))
            return failed;
        if(Status failed = readField([&](wchar_t* buffer, int size) { return link->GetWorkingDirectory(buffer, size); },
                                     info.WorkingDirectory))
            return failed;
        if(Status failed = readField([&](wchar_t* buffer, int size) { return link->GetDescription(buffer, size); },
                                     info.Description))
            return failed;
        int index = 0;
        if(Status failed = readField(
               [&](wchar_t* buffer, int size) { return link->GetIconLocation(buffer, size, &index); }, info.Icon))
            return failed;
        info.IconIndex = index;
        return std::nullopt;
    });
    if(error)
        return *error;
    // Only the three paths are turned into the launcher's form; arguments and description are free
    // text and stay as read. saveShellLink goes the other way with systemPath.
    info.Target = internalPath(info.Target);
    info.WorkingDirectory = internalPath(info.WorkingDirectory);
    info.Icon = internalPath(info.Icon);
    return info;
}

Status saveShellLink(const std::string& path, const ShellLink& shortcut)
{
    auto wide = widePath(path, false);
    if(!wide)
        return wide.error();
    const shortcutInfo& info = shortcut.info;
    // The text fields are converted before the COM object is made, so one that cannot be made wide
    // fails the save before path is touched.
    auto target = toWide(systemPath(info.Target));
    auto arguments = toWide(info.Arguments);
    auto directory = toWide(systemPath(info.WorkingDirectory));
    auto description = toWide(info.Description);
    auto icon = toWide(systemPath(info.Icon));
    if(!target || !arguments || !directory || !description || !icon)
        return fail("invalid shortcut field");
    return withShortcut([&](IShellLinkW* link, IPersistFile* persist) -> Status {
        if(Status failed = setField(link->SetPath(target->c_str())))
            return failed;
        if(Status failed = setField(link->SetArguments(arguments->c_str())))
            return failed;
        if(Status failed = setField(link->SetWorkingDirectory(directory->c_str())))
            return failed;
        if(Status failed = setField(link->SetDescription(description->c_str())))
            return failed;
        if(Status failed =
               shortcutHRESULT("set icon", static_cast<uint32_t>(link->SetIconLocation(icon->c_str(), info.IconIndex))))
            return failed;
        if(Status failed = shortcutHRESULT(
               "set normal window", static_cast<uint32_t>(link->SetShowCmd(static_cast<int>(shortcut.showCommand)))))
            return failed;
        // Saving comes last, so a field the shell refuses leaves nothing written at path.
        return shortcutHRESULT("save staged file", static_cast<uint32_t>(persist->Save(wide->c_str(), TRUE)));
    });
}

// A value other than Desktop yields the Programs folder. A COM failure is told apart by its stage
// text; a failure of the shell call shows in hresult, with path left as it was initialized.
KnownFolderPath knownFolder(KnownFolder folder)
{
    Apartment apartment;
    if(apartment.failed())
        return {std::string(), static_cast<uint32_t>(apartment.result()), "COM initialization"};
    wchar_t* path = nullptr;
    HRESULT hr = winapi::SHGetKnownFolderPath(folder == KnownFolder::Desktop ? FOLDERID_Desktop : FOLDERID_Programs, 0,
                                              nullptr, &path);
    KnownFolderPath found;
    found.hresult = static_cast<uint32_t>(hr);
    if(SUCCEEDED(hr) && path)
        found.path = internalFromWide(path);
    // Freed whether or not the call succeeded; null is accepted.
    winapi::CoTaskMemFree(path);
    return found;
}

} // namespace launcher::platform
