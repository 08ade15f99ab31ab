/*
 * Handles shortcut files by absolute path, outside any RootDir, and finds the desktop and
 * applications folders they belong in. The path operations report a Status or Expected error built
 * by systemError, while the folder lookups and savePath answer with an HRESULT, 0 for success.
 * Loading reads a bounded number of bytes and decodes them; saving encodes the link and overwrites
 * a file that must already exist. Both renames sync the target's folder before they succeed.
 */
#include <launcher/platform/backend.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/shortcutfiles.h>
#include <launcher/platform/posix/internal.h>
#include <launcher/shortcuts.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace launcher::platform {
namespace {

constexpr uint32_t s_fail = 0x80004005u;
constexpr size_t s_userDirsLimit = 65536;

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives the current folder.
std::string parentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if(slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Expected<FileHandle> openPath(const std::string& path, int flags, unsigned mode)
{
    // With O_NOFOLLOW a link as the last element fails with ELOOP; links in the folders above are
    // still followed.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if(fd < 0)
        return systemError("open", path, errno);
    return FileHandle(fd, path);
}

// A rename is an entry in its folder, so the folder itself must be synced for the new name to
// survive a crash.
Status syncFolder(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if(fd < 0)
        return systemError("open", path, errno);
    int result = ::fsync(fd);
    // Saved before close can overwrite it.
    int code = errno;
    ::close(fd);
    if(result != 0)
        return systemError("sync", path, code);
    return std::nullopt;
}

// "$HOME/Desktop" or "/absolute", with the shell quoting the file is written in.
std::string expandUserDir(std::string_view value, const std::string& home)
{
    if(value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    std::string out;
    // With home "/home/u", the quoted value "$HOME/Desktop" becomes /home/u/Desktop; only a
    // leading variable is replaced.
    if(value.compare(0, 5, "$HOME") == 0) {
        out = home;
        value.remove_prefix(5);
    } else if(value.compare(0, 7, "${HOME}") == 0) {
        out = home;
        value.remove_prefix(7);
    }
    for(size_t i = 0; i < value.size(); ++i) {
        // A backslash is dropped and the character after it kept as it is, so an escaped quote or
        // dollar sign comes out plain.
        if(value[i] == '\\' && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    // Trailing slashes go, but a lone "/" stays.
    while(out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// The first XDG_DESKTOP_DIR line in user-dirs.dirs decides; without the file or such a line it is
// Desktop under HOME. If HOME is unset too, the path is empty with code 0, so callers must check
// the path as well as the code.
KnownFolderPath desktopFolder()
{
    std::string home = environment("HOME");
    std::string config = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset.
    if(config.empty() || config.front() != '/')
        config = home.empty() ? std::string() : home + "/.config";
    if(!config.empty()) {
        std::string file = config + "/user-dirs.dirs";
        // O_NONBLOCK keeps a named pipe at this path from stalling the open.
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        // A missing file is normal and leads to the default; another failure is reported rather
        // than guessed around.
        if(fd < 0 && errno != ENOENT && errno != ENOTDIR)
            return {std::string(), hresultFromErrno(errno)};
        if(fd >= 0) {
            FileHandle handle(fd, file);
            auto bytes = handle.readUpTo(s_userDirsLimit);
            if(!bytes)
                return {std::string(), s_fail};
            std::string_view text = *bytes;
            for(size_t start = 0; start < text.size();) {
                size_t end = text.find('\n', start);
                std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
                // The last line may lack a newline; start then moves to the end and stops the
                // loop.
                start = end == std::string_view::npos ? text.size() : end + 1;
                while(!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                    line.remove_prefix(1);
                constexpr std::string_view key = "XDG_DESKTOP_DIR=";
                if(line.compare(0, key.size(), key) == 0)
                    return {expandUserDir(line.substr(key.size()), home), 0};
            }
        }
    }
    return {home.empty() ? std::string() : home + "/Desktop", 0};
}

KnownFolderPath programsFolder()
{
    std::string data = environment("XDG_DATA_HOME");
    // As for the desktop, a relative value is ignored.
    if(data.empty() || data.front() != '/') {
        std::string home = environment("HOME");
        if(home.empty())
            return {};
        data = home + "/.local/share";
    }
    return {data + "/applications", 0};
}

// Makes bytes the whole content of the existing file; 0 or the failure as an HRESULT.
uint32_t savePath(const std::string& path, std::string_view bytes)
{
    // Without O_CREAT a missing file fails here, with ENOENT becoming 0x80070002.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if(fd < 0)
        return hresultFromErrno(errno);
    FileHandle file(fd, path);
    // A Status holds a value only on error, so close runs after a good write and its own failure
    // also counts.
    if(file.write(bytes.data(), bytes.size()) || file.close())
        return s_fail;
    return 0;
}

} // namespace

Expected<FileHandle> openPathNoFollow(const std::string& path)
{
    return openPath(path, O_RDONLY | O_NONBLOCK, 0);
}

Expected<FileHandle> createPathExclusive(const std::string& path, unsigned mode)
{
    // O_EXCL fails if anything already has the name, a dangling link included.
    return openPath(path, O_WRONLY | O_CREAT | O_EXCL, mode);
}

Expected<FileHandle> openPathForWriting(const std::string& path)
{
    return openPath(path, O_WRONLY, 0);
}

Status removePath(const std::string& path)
{
    if(::unlink(path.c_str()) != 0)
        return systemError("remove", path, errno);
    return std::nullopt;
}

// An existing target is replaced in one step, so a reader finds either the old file or the new
// one.
Status replacePath(const std::string& from, const std::string& to)
{
    if(::rename(from.c_str(), to.c_str()) != 0)
        return systemError("rename", from + " " + to, errno);
    return syncFolder(parentOf(to));
}

Status movePathWriteThrough(const std::string& from, const std::string& to)
{
    // RENAME_NOREPLACE makes the system check for an existing target within the rename itself,
    // leaving no gap between check and move; a taken name fails with EEXIST.
    if(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return systemError("rename", from + " " + to, errno);
    return syncFolder(parentOf(to));
}

// Our own reader and writer of the binary format.
Expected<shortcutInfo> loadShellLink(FileHandle& file, const std::string&)
{
    // The one extra byte tells a file over the limit from one exactly at it.
    auto bytes = file.readUpTo(static_cast<size_t>(shortcutFileLimit) + 1);
    if(!bytes)
        return *shortcutHRESULT("load", s_fail);
    if(static_cast<int64_t>(bytes->size()) > shortcutFileLimit)
        return fail("shortcut file changed or became a reparse point");
    auto link = decodeShellLink(*bytes);
    if(!link)
        return link.error();
    return link->info;
}

Status saveShellLink(const std::string& path, const ShellLink& link)
{
    return shortcutHRESULT("save staged file", savePath(path, encodeShellLink(link)));
}

// Picks the Win32 error number closest to the errno and puts it in the low bits of 0x80070000:
// ENOSPC becomes 112, so 0x80070070. An errno without a match gives the general failure code.
uint32_t hresultFromErrno(int code)
{
    uint32_t win32 = 0;
    switch(code) {
    case ENOENT: win32 = 2; break;
    case ENOTDIR: win32 = 3; break;
    case EMFILE: win32 = 4; break;
    case EACCES:
    case EPERM:
    case EROFS: win32 = 5; break;
    case ENOMEM: win32 = 14; break;
    case EBUSY: win32 = 32; break;
    case EEXIST: win32 = 80; break;
    case EINVAL: win32 = 87; break;
    case ENOSPC: win32 = 112; break;
    case ENAMETOOLONG: win32 = 206; break;
    default: return s_fail;
    }
    return 0x80070000u | win32;
}

KnownFolderPath knownFolder(KnownFolder folder)
{
    return folder == KnownFolder::Desktop ? desktopFolder() : programsFolder();
}

} // namespace launcher::platform
