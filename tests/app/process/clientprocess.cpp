#include "clientprocess.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <tests/support/gldriver.h>
#include <tests/support/xinjector.h>

namespace {

// Installed in the child before exec: socket() answers EACCES, everything else runs.
void denySocketCalls()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    if(::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        ::_exit(126);
}

} // namespace

std::string clientBinary()
{
    return ZX_CLIENT_BINARY;
}

ClientProcess::ClientProcess(const Options& options)
{
    int pipeFds[2];
    if(::pipe2(pipeFds, O_CLOEXEC) != 0)
        std::abort();
    m_pid = ::fork();
    if(m_pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        if(!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0)
            ::_exit(125);
        ::setenv("HOME", m_home.path().c_str(), 1);
        for(const auto& [name, value] : options.env)
            ::setenv(name.c_str(), value.c_str(), 1);
        test::pinGlDriverInChildren();
        const std::string binary = clientBinary();
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for(const std::string& arg : options.args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if(options.denySockets)
            denySocketCalls();
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    m_out = pipeFds[0];
}

ClientProcess::~ClientProcess()
{
    if(m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if(m_out >= 0)
        ::close(m_out);
}

bool ClientProcess::readMore(std::chrono::milliseconds timeout)
{
    if(timeout.count() >= 0) {
        pollfd ready{m_out, POLLIN, 0};
        int n;
        do {
            n = ::poll(&ready, 1, static_cast<int>(timeout.count()));
        } while(n < 0 && errno == EINTR);
        if(n <= 0)
            return false;
    }
    char buffer[4096];
    ssize_t n;
    do {
        n = ::read(m_out, buffer, sizeof(buffer));
    } while(n < 0 && errno == EINTR);
    if(n <= 0)
        return false;
    m_output.append(buffer, static_cast<size_t>(n));
    return true;
}

bool ClientProcess::waitForLine(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for(;;) {
        size_t lineEnd;
        while((lineEnd = m_output.find('\n', m_scanned)) != std::string::npos) {
            const std::string line = m_output.substr(m_scanned, lineEnd - m_scanned);
            m_scanned = lineEnd + 1;
            if(line.find(text) != std::string::npos)
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if(left.count() <= 0 || !readMore(left))
            return false;
    }
}

void ClientProcess::sendSignal(int signal)
{
    ::kill(m_pid, signal);
}

int ClientProcess::finish()
{
    while(readMore()) {}
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    if(WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

std::uintptr_t waitForWindow(XInjector& injector, const std::string& title)
{
    std::uintptr_t window = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while(!(window = injector.findWindow(title)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return window;
}
