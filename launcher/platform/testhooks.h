#pragma once

#include <launcher/platform/platform.h>

#include <cstdint>
#include <optional>
#include <string>

// What the test hooks of platform.h and process.h set, for every system's platform layer.
namespace launcher::platform {

// Whether markReparsePoint named this path.
bool isMarkedReparsePoint(const std::string& path);
// Runs the hook setRootOpenHook set, if any, for this path.
void reachedBeneathRoot(const std::string& path);
// The outcome forceMutexProbe set, if any.
std::optional<MutexProbe> forcedMutexProbe();
// What setNamedMutexSuffix set.
std::string namedMutexSuffix();
// The bytes forceDiskFreeSpace set, if any.
std::optional<int64_t> forcedDiskFreeSpace();

} // namespace launcher::platform
