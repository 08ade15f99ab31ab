#pragma once

#include <launcher/platform/platform.h>

#include <cstdint>
#include <optional>
#include <string>

// What the test hooks of platform.h and process.h set, read by the code above the seam that every
// system shares; no backend reads them. (The root-open hook and the reparse marks reach the
// backends through backend.h, since they fall in the middle of a backend's own walk.)
namespace launcher::platform {

// The outcome forceMutexProbe set, if any.
std::optional<MutexProbe> forcedMutexProbe();
// What setNamedMutexSuffix set.
std::string namedMutexSuffix();
// The bytes forceDiskFreeSpace set, if any.
std::optional<int64_t> forcedDiskFreeSpace();

} // namespace launcher::platform
