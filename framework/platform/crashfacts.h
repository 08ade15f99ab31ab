#pragma once

#include <framework/platform/crashreport.h>

// The build's identity for the crash handlers of every system, kept in static storage so that a
// handler reads it without allocating.
namespace crashfacts {

// Puts the facts last given to setCrashReportFacts into the report's input.
void fill(crashreport::Input& input);

// Reads the local time zone's distance from UTC again, outside any handler, for a handler that
// cannot read it itself (the system's crash handler file has it; on Windows it does nothing).
void refreshUtcOffset();

} // namespace crashfacts
