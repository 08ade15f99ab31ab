#pragma once

#include <launcher/core.h>
#include <launcher/guiupdate.h>

#include <functional>
#include <string>

namespace launcher {

using UpdateSender = std::function<void(const guiUpdate&)>;

// The worker's body for one operation the window starts ("check", "update", "repair",
// "play"): runs it on engine, writes "launcher-status.json" and sends the final update.
void runOperation(const std::string& operation, Engine& engine, const UpdateSender& sendUpdate);

} // namespace launcher
