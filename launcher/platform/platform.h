#pragma once

#include <launcher/error.h>
#include <launcher/platform/filehandle.h>
#include <launcher/platform/rootdir.h>

#include <cstdint>
#include <string>

// The launcher's own platform layer: confined file access under the installation root,
// path status with reparse marks, and the probe of the client's named mutex.
namespace launcher::platform {

// Status of an absolute path without following a link in its last element.
Expected<FileStatus> statPath(const std::string& path);
// Creates the folder with every missing parent.
Status createDirectories(const std::string& path, unsigned mode);
std::string environment(const std::string& name);
int64_t unixTimeNanos();

enum class MutexProbe { Held, NotFound, Unverified };
// Asks whether a process holds the named mutex, without taking it.
MutexProbe probeNamedMutex(const std::string& name);

// Test hooks.
void markReparsePoint(const std::string& path);
void clearReparseMarks();
// Makes every probe give this outcome until reset with resetMutexProbe().
void forceMutexProbe(MutexProbe outcome);
void resetMutexProbe();

} // namespace launcher::platform
