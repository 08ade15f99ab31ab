#pragma once

#include <launcher/error.h>
#include <launcher/platform/filehandle.h>
#include <launcher/platform/rootdir.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The launcher's own platform layer, the same on every system: the status of absolute paths (with
// links and other reparse points told apart), folders, the environment and the user's data
// folder, the program's path and arguments, the installation's lock and the probe of the
// client's named mutex, and the test hooks that stand in for what a test cannot make.
namespace launcher::platform {

// Status of an absolute path without following a link in its last element.
Expected<FileStatus> statPath(const std::string& path);
// Fails, naming it, when the drive or network share at the front of an absolute path cannot be
// reached: nothing is then made anywhere for that path.
Status reachVolume(const std::string& path);
// Creates the folder with every missing parent.
Status createDirectories(const std::string& path, unsigned mode);
std::string environment(const std::string& name);
// The per-user application-data folder: LOCALAPPDATA when set; else the system's own (on Windows
// the user's known folder; elsewhere $XDG_DATA_HOME when absolute, else $HOME/.local/share);
// empty when none of them is known.
std::string localApplicationData();
int64_t unixTimeNanos();
// The absolute path of the running program.
Expected<std::string> executablePath();
// The current working folder.
Expected<std::string> workingDirectory();
// The program's arguments after its own name, as UTF-8.
std::vector<std::string> programArguments(int argc, char** argv);
// A write to a connection that the peer closed gives an error, not the end of the process.
void ignoreBrokenPipes();
// Creates or truncates path, readable and writable by the user alone, and writes bytes.
Status writePrivateFile(const std::string& path, const std::string& bytes);

// Opens (or creates, private to the user) root + "/launcher.lock" and takes its exclusive lock
// without waiting; a link or reparse point there is refused, and a folder or another kind of
// entry is named. The lock belongs to the open file, so a started client that inherits the
// handle keeps it. Returns that handle.
Expected<NativeHandle> lockRoot(const std::string& root);
void closeLock(NativeHandle lock);

enum class MutexProbe { Held, NotFound, Unverified };
// Asks whether a process holds the named mutex, without taking it.
MutexProbe probeNamedMutex(const std::string& name);

// Test hooks, applied above each system's backend, so they act alike on every system.
// The status of a marked path says it is a reparse point, as a link's does.
void markReparsePoint(const std::string& path);
void clearReparseMarks();
// Makes every probe give this outcome until reset with resetMutexProbe().
void forceMutexProbe(MutexProbe outcome);
void resetMutexProbe();
// Appends suffix to every probed name, so that parallel tests each watch a mutex of their own.
void setNamedMutexSuffix(const std::string& suffix);
// Calls hook with the path of what an open beneath a root reaches, at the moment it reaches it:
// on Windows for each element once its handle is open and judged, before the walk goes on;
// elsewhere, where the system walks the whole name in one call, just before that call. A test
// swaps or marks entries there. An empty hook ends the calls.
void setRootOpenHook(std::function<void(const std::string& path)> hook);

} // namespace launcher::platform
