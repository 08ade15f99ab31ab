#pragma once

#include <launcher/error.h>
#include <launcher/platform/filehandle.h>
#include <launcher/shelllink.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Shortcut files: where they may live, reading their fields and replacing them atomically.
namespace launcher {

// A shortcut file is at most 1 MiB.
inline constexpr int64_t shortcutFileLimit = 1048576;

// None for a success code; else "shortcut <name> failed (HRESULT <8 hexadecimal digits>)".
Status shortcutHRESULT(std::string_view name, uint32_t hr);

// An absolute ".lnk" path whose folders are no links and whose file, if any, is a bounded
// regular file.
Status safeShortcutPath(const std::string& path);
// safeShortcutPath, then the file's status; with create set the folder is made (0700) and
// a missing file gives no status.
Expected<std::optional<platform::FileStatus>> shortcutLocation(const std::string& path, bool create);
bool shortcutReparse(const platform::FileStatus& status);

Expected<shortcutInfo> readShortcut(const std::string& path);
// Stages the link beside path, reads it back, then puts it in place in one rename.
Status writeShortcut(const std::string& path, const shortcutInfo& info);

struct ShortcutFolders
{
    std::string desktop;
    std::string programs;
};
Expected<ShortcutFolders> shortcutDirectories();

// Test hooks. A forced HRESULT makes the named step ("load", "save staged file", "known folder
// lookup") fail with it; the stage hook runs at "staged" (the link is staged, not yet in place)
// and "planned" (self-install has planned its shortcuts, nothing is written yet).
void forceShortcutHRESULT(const std::string& operation, uint32_t hr);
void setShortcutStageHook(std::function<void(std::string_view stage)> hook);
void resetShortcutHooks();
// Runs the stage hook, if any.
void shortcutStage(std::string_view stage);

} // namespace launcher
