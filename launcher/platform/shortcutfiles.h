#pragma once

#include <launcher/error.h>
#include <launcher/platform/filehandle.h>
#include <launcher/shelllink.h>

#include <cstdint>
#include <string>
#include <string_view>

// Files outside the installation root that the shortcuts need, the same on every system: absolute
// paths, the shell link's file operations with their HRESULT answers (a system without the shell
// answers as it would), and the user's desktop and programs folders.
namespace launcher::platform {

Expected<FileHandle> openPathNoFollow(const std::string& path);
// Creates write-only, failing when the name exists (a link included).
Expected<FileHandle> createPathExclusive(const std::string& path, unsigned mode);
// Opens the file for writing and flushes its data to the disk.
Status flushPath(const std::string& path);
Status removePath(const std::string& path);
// Puts from in place of the existing file to.
Status replacePath(const std::string& from, const std::string& to);
// Moves from to to, failing when to exists; the move has reached the disk when it returns.
Status movePathWriteThrough(const std::string& from, const std::string& to);

// The fields of the link at path, whose file is held open meanwhile; a failed step is reported
// as shortcutHRESULT reports it.
Expected<shortcutInfo> loadShellLink(FileHandle& file, const std::string& path);
// Writes the link into the existing, empty file at path.
Status saveShellLink(const std::string& path, const ShellLink& link);

enum class KnownFolder { Desktop, Programs };

struct KnownFolderPath
{
    // Empty when the user has no such folder.
    std::string path;
    // A failed lookup; 0 when it succeeded.
    uint32_t hresult = 0;
    // The step that failed, as shortcutHRESULT names it.
    std::string step = "known folder lookup";
};

// The user's folder of that kind as the system knows it: on Windows the shell's known folder; on
// other systems the XDG user directory "DESKTOP" ($XDG_CONFIG_HOME/user-dirs.dirs, else
// $HOME/Desktop) and the data home's "applications" folder, where the desktop's menus look for
// the user's programs.
KnownFolderPath knownFolder(KnownFolder folder);

} // namespace launcher::platform
