#pragma once

#include <launcher/core.h>

// Stand-ins for the launcher window, its self-install and the uninstall cleanup, until those
// land. The entry calls only these functions, so replacing this folder is the whole change.
namespace launcher {

// Runs the window on engine (none after a start-up failure) showing error, if any, and
// returns when it closes. Stand-in: tells on standard error that no window is available.
void guiError(Engine* engine, const Status& error);

// Copies the launcher into the managed installation and writes its shortcuts.
// Stand-in: does nothing yet.
Status installLauncherShortcuts(Engine& engine);

// Removes the installed releases, keeping user data. Stand-in: fails, touching nothing.
Status cleanupReleases(Engine& engine, Result& result);

} // namespace launcher
