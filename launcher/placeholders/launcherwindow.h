#pragma once

#include <launcher/core.h>

// Stand-in for the launcher window, until it lands. The entry calls only this function, so
// replacing this folder is the whole change.
namespace launcher {

// Runs the window on engine (none after a start-up failure) showing error, if any, and
// returns when it closes. Stand-in: tells on standard error that no window is available.
void guiError(Engine* engine, const Status& error);

} // namespace launcher
