/*
 * Runs a program as a child process by fork and exec, with its output sent to files, and collects
 * its exit code. The process id in m_process is shared by the methods: -1 means no child is left
 * to wait for. It is set once the child is collected, because the system may then give the same id
 * to another process.
 */
#include <tests/launcher/backgroundprogram.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace launcher::test {
namespace {

void redirect(const std::string& file, int target)
{
    // An empty name discards the output. When the open fails, the target stays as inherited.
    int fd = ::open(file.empty() ? "/dev/null" : file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if(fd >= 0) {
        ::dup2(fd, target);
        ::close(fd);
    }
}

} // namespace

BackgroundProgram::BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::string& workingDir, const std::string& outFile,
                                     const std::string& errFile)
{
    // Built before the fork, so that the child need not allocate. The pointers borrow the caller's
    // strings.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for(const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if(pid == 0) {
        // Redirected before the folder changes, so relative output names count from the parent's
        // folder.
        redirect(outFile, STDOUT_FILENO);
        redirect(errFile, STDERR_FILENO);
        // _exit skips the parent's exit handlers and buffered output, which the child holds copies
        // of.
        if(!workingDir.empty() && ::chdir(workingDir.c_str()) != 0)
            ::_exit(120);
        ::execv(program.c_str(), argv.data());
        ::_exit(121);
    }
    m_process = pid > 0 ? pid : -1;
}

BackgroundProgram::~BackgroundProgram()
{
    kill();
}

int BackgroundProgram::wait()
{
    if(m_process == -1)
        return -1;
    int status = 0;
    pid_t pid = static_cast<pid_t>(m_process);
    m_process = -1;
    if(::waitpid(pid, &status, 0) != pid)
        return -1;
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<int> BackgroundProgram::waitFor(std::chrono::milliseconds time)
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    for(;;) {
        if(m_process == -1)
            return -1;
        int status = 0;
        pid_t pid = static_cast<pid_t>(m_process);
        pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if(ended == pid || ended < 0) {
            m_process = -1;
            return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // The id is kept on a time-out, so the caller can wait again or kill.
        if(std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int BackgroundProgram::waitClosingWindows()
{
    return wait();
}

void BackgroundProgram::kill()
{
    if(m_process == -1)
        return;
    ::kill(static_cast<pid_t>(m_process), SIGKILL);
    // Collects the killed child, which would otherwise stay a zombie.
    wait();
}

} // namespace launcher::test
