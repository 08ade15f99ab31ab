#pragma once

#include <launcher/core.h>

#include <string>

// Self-install: the launcher's own copy in the managed root, its owner receipt and the
// desktop and start-menu shortcuts that start that copy on the root.
namespace launcher {

// The engine's AfterInstall for the default per-user installation.
Status installLauncherShortcuts(const Engine& engine);
Status installLauncherShortcutsAt(const Engine& engine, const std::string& executable, const std::string& desktop,
                                  const std::string& programs);

Expected<std::string> launcherBytes(const std::string& path);
// Whether target is one of this product's launchers: in the root itself, or in a sibling
// folder with one of the product's installation folder names.
bool allowedZorvaneShortcutTarget(const std::string& target, const std::string& root);
// Equal after cleaning, without regard to letter case.
bool sameWindowsPath(const std::string& a, const std::string& b);
// A regular file that is no link and has no reparse mark.
bool normalFile(const platform::FileStatus& status);

// The system's command-line quoting of one argument: quotes only when needed.
std::string quoteArgument(const std::string& argument);

} // namespace launcher
