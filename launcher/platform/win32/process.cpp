/*
 * Starts the client with an inherited duplicate of the installation lock, follows it to its exit
 * and measures free disk space. A start settles the paths and command line, then duplicates the
 * handles, lists them for inheritance and creates the process. The process handle then travels in
 * the caller's Process until a completed wait, a poll that sees the exit, or a release closes it
 * and resets the fields; a later wait or poll fails with an error.
 */
#include <launcher/installshortcuts.h>
#include <launcher/platform/backend.h>
#include <launcher/platform/process.h>
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/winapi.h>

#include <utility>
#include <vector>

namespace launcher::platform {
namespace {


Error processError(const std::string& operation, DWORD code)
{
    return fail(operation + ": " + systemText(code));
}

// Inheritable duplicates of the handles the child may have, closed with this object.
struct Inherited
{
    std::vector<HANDLE> handles;
    ~Inherited()
    {
        for(HANDLE handle : handles)
            ::CloseHandle(handle);
    }
    bool add(HANDLE handle)
    {
        HANDLE copy = nullptr;
        if(!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                              DUPLICATE_SAME_ACCESS))
            return false;
        handles.push_back(copy);
        return true;
    }
};

// A list of exactly these handles for the child to inherit.
struct HandleList
{
    std::vector<unsigned char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    ~HandleList()
    {
        if(list)
            ::DeleteProcThreadAttributeList(list);
    }
    // The attribute refers to the vector's own data, so handles must stay alive and unchanged
    // until the list is deleted.
    bool make(std::vector<HANDLE>& handles)
    {
        // The first call has no buffer and is expected to fail; it only reports the size needed.
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        auto* candidate = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if(!::InitializeProcThreadAttributeList(candidate, 1, 0, &size))
            return false;
        list = candidate;
        return ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                           handles.size() * sizeof(HANDLE), nullptr, nullptr);
    }
};

// The longest program path and working folder that a process start takes: the folder needs
// room for the final separator that the system adds.
constexpr size_t s_programLimit = MAX_PATH - 1;
// MAX_PATH is 260 and counts the final null, so a program path may have 259 characters and a
// folder 258.
constexpr size_t s_folderLimit = MAX_PATH - 2;

std::wstring withoutLongPrefix(const std::wstring& path)
{
    if(path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if(path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

// The short form of a path, without the long-path prefix; empty with the error code when the
// system has none to give.
std::wstring shortForm(const std::wstring& path, DWORD& code)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for(;;) {
        DWORD length = ::GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if(length == 0) {
            code = ::GetLastError();
            return std::wstring();
        }
        // On success the length leaves out the final null and is below the buffer size; when the
        // buffer is too small it is the size needed, null included.
        if(length < buffer.size())
            return withoutLongPrefix(buffer.substr(0, length));
        buffer.resize(length);
    }
}

// The path itself when the process start takes it, else its short (8.3) form, which exists
// only where the volume keeps short names.
Expected<std::wstring> startablePath(const std::string& path, size_t limit)
{
    auto plain = widePath(path, false);
    if(!plain || plain->size() <= limit)
        return plain;
    auto full = widePath(path);
    if(!full)
        return full.error();
    // The long-path form reaches past the old limit; some systems take only the plain one.
    DWORD code = ERROR_SUCCESS;
    // The plain form is tried only when the long one gives nothing at all, not when its answer is
    // too long; code keeps the reason of the last failure.
    std::wstring shortPath = shortForm(*full, code);
    if(shortPath.empty())
        shortPath = shortForm(*plain, code);
    if(!shortPath.empty() && shortPath.size() <= limit)
        return shortPath;
    const std::string why = shortPath.empty() ? "its short form could not be had: " + systemText(code)
                                              : std::string("it has no short form that short");
    return Error{"start client " + path + ": the path is longer than the " + std::to_string(limit) +
                     " characters a program start takes, and " + why,
                 Condition::PathTooLong};
}

} // namespace

// Stricter than the start itself: a path past the limit is refused here without trying its short
// form.
Status fitsProcessStart(const ClientCommand& command)
{
    const std::pair<const std::string*, size_t> paths[] = {{&command.executable, s_programLimit},
                                                           {&command.directory, s_folderLimit}};
    for(const auto& [path, limit] : paths) {
        auto plain = widePath(*path, false);
        if(!plain)
            return plain.error();
        if(plain->size() > limit)
            return Error{*path + " is longer than the " + std::to_string(limit) + " characters a program start takes",
                         Condition::PathTooLong};
    }
    return std::nullopt;
}

Status startWithInstallationLock(const ClientCommand& command, NativeHandle lock, Process& started)
{
    DWORD flags = 0;
    // Zero and INVALID_HANDLE_VALUE, which is -1, fail the sign test; the system call fails for a
    // handle that is no longer open.
    if(lock <= 0 || !::GetHandleInformation(toHandle(lock), &flags))
        return fail("installation lock is not held");
    auto executable = startablePath(command.executable, s_programLimit);
    if(!executable)
        return executable.error();
    auto directory = startablePath(command.directory, s_folderLimit);
    if(!directory)
        return directory.error();
    // The client gets no arguments: its command line is its own name, quoted as the system parses it.
    auto line = toWide(quoteArgument(fromWide(*executable)));
    if(!line)
        return line.error();

    Inherited inherited;
    // The child's copy keeps the locked object open even after the launcher closes its own handle,
    // so the start is given up without it.
    if(!inherited.add(toHandle(lock)))
        return processError("duplicate installation lock", ::GetLastError());
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    HANDLE* standard[] = {&info.StartupInfo.hStdInput, &info.StartupInfo.hStdOutput, &info.StartupInfo.hStdError};
    const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for(int i = 0; i < 3; ++i) {
        // The launcher may have no standard handles. One that is missing or cannot be duplicated
        // leaves its field null and, unlike the lock, does not stop the start.
        HANDLE own = ::GetStdHandle(ids[i]);
        if(own && own != INVALID_HANDLE_VALUE && inherited.add(own))
            *standard[i] = inherited.handles.back();
    }
    // Declared after inherited, so it is destroyed first, while the handles it refers to still
    // exist. Nothing may be added to inherited once the list is made, since the vector could move
    // its data.
    HandleList list;
    if(!list.make(inherited.handles))
        return processError("start client", ::GetLastError());
    info.lpAttributeList = list.list;

    // CreateProcessW may write into the command line, so it gets a buffer of its own.
    std::wstring mutableLine = *line;
    PROCESS_INFORMATION process{};
    // Inheritance must be on for the handle list to work; the list then limits it to the
    // duplicates. With a null environment the client takes the launcher's.
    if(!::CreateProcessW(executable->c_str(), mutableLine.data(), nullptr, nullptr, TRUE,
                         EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr, directory->c_str(),
                         &info.StartupInfo, &process))
        return processError("start client " + command.executable, ::GetLastError());
    ::CloseHandle(process.hThread);
    started.pid = static_cast<int>(process.dwProcessId);
    started.handle = process.hProcess;
    return std::nullopt;
}

Expected<int> waitForExit(Process& process)
{
    HANDLE handle = static_cast<HANDLE>(process.handle);
    if(!handle)
        return fail("wait for client: no such process");
    // A failed wait leaves the handle in place, still to be released by the caller.
    if(::WaitForSingleObject(handle, INFINITE) != WAIT_OBJECT_0)
        return processError("wait for client", ::GetLastError());
    DWORD code = 0;
    BOOL known = ::GetExitCodeProcess(handle, &code);
    // Read before CloseHandle, which may overwrite it.
    DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    process.handle = nullptr;
    process.pid = -1;
    if(!known)
        return processError("wait for client", error);
    // Codes above the range of int turn negative: 0xC0000005 becomes -1073741819.
    return static_cast<int>(code);
}

// Polls with a zero timeout. Once it answers true the handle is closed and the exit code can no
// longer be read, so a caller that needs the code uses waitForExit instead.
Expected<bool> hasExited(Process& process)
{
    HANDLE handle = static_cast<HANDLE>(process.handle);
    if(!handle)
        return fail("wait for client: no such process");
    DWORD state = ::WaitForSingleObject(handle, 0);
    if(state == WAIT_TIMEOUT)
        return false;
    if(state != WAIT_OBJECT_0)
        return processError("wait for client", ::GetLastError());
    ::CloseHandle(handle);
    process.handle = nullptr;
    process.pid = -1;
    return true;
}

// Closing the handle does not end the client, which runs on unwatched. A second call finds null
// and closes nothing.
void releaseProcess(Process& process)
{
    if(process.handle)
        ::CloseHandle(static_cast<HANDLE>(process.handle));
    process.handle = nullptr;
    process.pid = -1;
}

Expected<int64_t> systemDiskFreeSpace(const std::string& path)
{
    auto wide = widePath(path);
    if(!wide)
        return wide.error();
    // Bytes available to the calling user, which a quota can make fewer than the volume's free
    // total.
    ULARGE_INTEGER available{};
    if(!winapi::GetDiskFreeSpaceExW(wide->c_str(), &available, nullptr, nullptr))
        return fail("available disk space could not be checked: " + systemText(::GetLastError()));
    return static_cast<int64_t>(available.QuadPart);
}

} // namespace launcher::platform
