#pragma once

#include <launcher/error.h>
#include <launcher/platform/nativehandle.h>

#include <chrono>
#include <cstdint>
#include <string>

// Starting and watching the game client, and the free space of the installation's disk, the same
// on every system.
namespace launcher::platform {

struct Process
{
    int pid = -1;
    // The system's handle on the process where it has one; owned by the waits below.
    void* handle = nullptr;
};

struct ClientCommand
{
    // Absolute paths.
    std::string executable;
    std::string directory;
};

// Starts the command with no arguments, the launcher's environment and its folder as working
// directory. Besides standard input, output and error the child inherits only a duplicate of
// the lock's handle, so the lock stays taken while the child lives.
Status startWithInstallationLock(const ClientCommand& command, NativeHandle lock, Process& started);

// Whether every system of this kind starts the command by its paths as they are (PathTooLong
// when one is longer than that), whatever the volume offers besides, such as short names.
Status fitsProcessStart(const ClientCommand& command);

// Waits for the process to end; its exit code, or an error where the system ended it by a signal.
Expected<int> waitForExit(Process& process);
// Whether the process has ended (it is reaped then), without waiting.
Expected<bool> hasExited(Process& process);
// Lets go of a process that runs on by itself, without waiting for it: the system's handle on it
// is closed (a launcher that stays open would otherwise hold every client it started).
void releaseProcess(Process& process);

// Waits until the started client is ready for input, at most the time-out: none when it is and
// still runs; "client exited during startup", "client startup did not become ready in time" or
// "client startup readiness failed: <reason>" otherwise. Where the system tells no readiness of
// its own (no display to watch), the client is ready once it holds clientLock, its
// single-instance lock.
Status waitForClientInput(Process& process, std::chrono::milliseconds timeout, const std::string& clientLock);

// Bytes the calling user may still write on the file system that holds path.
Expected<int64_t> diskFreeSpace(const std::string& path);

// Test hooks: every query answers bytes until reset.
void forceDiskFreeSpace(int64_t bytes);
void resetDiskFreeSpace();

} // namespace launcher::platform
