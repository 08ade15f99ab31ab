#pragma once

#include <launcher/core.h>

#include <string>

namespace launcher {

// What the window shows after an operation.
struct OperationStatus
{
    std::string phase;
    std::string message;
    bool available = false;
    std::string next;
};

// The player's text for an operation's error (none: ready).
std::string friendlyError(const Status& error, bool installed);
OperationStatus statusFor(const std::string& operation, const Status& error, bool installed, const Result& result);

} // namespace launcher
