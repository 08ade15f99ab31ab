/*
 * Starts the client as a child that inherits the installation lock, then waits for its end or
 * polls for it. startWithInstallationLock stores the child's pid in a Process; waitForExit and
 * hasExited reap that pid and set it to -1. A failed exec travels back through a pipe, so the
 * starting call itself reports it. The free-space query stands apart from this.
 */
#include <launcher/platform/backend.h>
#include <launcher/platform/process.h>
#include <launcher/platform/posix/internal.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace launcher::platform {
namespace {

// The descriptor number the client finds the lock at.
constexpr int s_inheritedLock = 3;

Error processError(const std::string& operation, int code)
{
    return fail(operation + ": " + std::strerror(code));
}

} // namespace

Status fitsProcessStart(const ClientCommand& command)
{
    // PATH_MAX counts the terminating null, so a path of exactly that size is already too long.
    for(const std::string* path : {&command.executable, &command.directory})
        if(path->size() >= PATH_MAX)
            return Error{*path + " is longer than the " + std::to_string(PATH_MAX - 1) + " bytes a path may have",
                         Condition::PathTooLong};
    return std::nullopt;
}

// In the client the lock sits at descriptor 3 and the report pipe at 4, and everything from 5 up
// is closed. With the lock at 7, dup2 copies it to 3 and close_range then drops 7; the copy shares
// the open file, so the flock stays held.
Status startWithInstallationLock(const ClientCommand& command, NativeHandle handle, Process& started)
{
    if(handle < 0)
        return fail("installation lock is not held");
    const int lock = descriptorOf(handle);
    // Reading the flags changes nothing and fails if the descriptor is not open.
    if(::fcntl(lock, F_GETFD) < 0)
        return fail("installation lock is not held");
    // A pipe closed on exec tells the parent whether the child reached exec.
    int report[2];
    if(::pipe2(report, O_CLOEXEC) != 0)
        return processError("start client", errno);
    const char* argv[] = {command.executable.c_str(), nullptr};
    pid_t pid = ::fork();
    if(pid < 0) {
        int code = errno;
        ::close(report[0]);
        ::close(report[1]);
        return processError("start client", code);
    }
    if(pid == 0) {
        // Only async-signal-safe calls until exec. The report pipe moves above the lock's
        // number first, so that placing the lock cannot overwrite it.
        int code = 0;
        int reportFd = ::fcntl(report[1], F_DUPFD_CLOEXEC, s_inheritedLock + 8);
        if(reportFd < 0)
            ::_exit(127);
        // dup2 onto the same number does nothing and would leave close-on-exec set, so that case
        // clears the flag directly; a real dup2 makes a copy without it.
        if(lock == s_inheritedLock ? ::fcntl(lock, F_SETFD, 0) != 0 : ::dup2(lock, s_inheritedLock) < 0)
            code = errno;
        if(code == 0 && ::dup3(reportFd, s_inheritedLock + 1, O_CLOEXEC) < 0)
            code = errno;
        if(code == 0) {
            reportFd = s_inheritedLock + 1;
            ::syscall(SYS_close_range, s_inheritedLock + 2, UINT_MAX, 0);
        }
        if(code == 0 && ::chdir(command.directory.c_str()) != 0)
            code = errno;
        if(code == 0)
            ::execve(command.executable.c_str(), const_cast<char* const*>(argv), environ);
        // execve returns only when it fails, so errno here is its reason.
        if(code == 0)
            code = errno;
        ssize_t ignored = ::write(reportFd, &code, sizeof code);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &childError, sizeof childError);
    } while(got < 0 && errno == EINTR);
    ::close(report[0]);
    // A successful exec closes the pipe's last writing end and the read gets 0 bytes; a full int
    // is the child's errno.
    if(got == static_cast<ssize_t>(sizeof childError)) {
        // Reaps the child that never became the client, so it does not stay a zombie.
        int status = 0;
        ::waitpid(pid, &status, 0);
        return processError("start client " + command.executable, childError);
    }
    started.pid = pid;
    return std::nullopt;
}

Expected<int> waitForExit(Process& process)
{
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(process.pid, &status, 0);
    } while(done < 0 && errno == EINTR);
    if(done < 0)
        return processError("wait for client", errno);
    // The pid is reaped and the system may reuse its number.
    process.pid = -1;
    if(WIFSIGNALED(status))
        return fail("client ended by signal " + std::to_string(WTERMSIG(status)));
    return WEXITSTATUS(status);
}

// WNOHANG makes this return at once, with 0 while the client still runs. Once it answers true the
// exit status has been consumed, so a later waitForExit cannot return it.
Expected<bool> hasExited(Process& process)
{
    int status = 0;
    pid_t done = ::waitpid(process.pid, &status, WNOHANG);
    if(done < 0)
        return processError("wait for client", errno);
    if(done == 0)
        return false;
    process.pid = -1;
    return true;
}

// A process has no handle here; the child is reaped when the launcher ends.
void releaseProcess(Process& process)
{
    process = Process{};
}

Expected<int64_t> systemDiskFreeSpace(const std::string& path)
{
    struct statvfs info = {};
    if(::statvfs(path.c_str(), &info) != 0)
        return fail(std::string("available disk space could not be checked: ") + std::strerror(errno));
    // Counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096 bytes
    // give 4096000. Both factors are widened before multiplying.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

} // namespace launcher::platform
