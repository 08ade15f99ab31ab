#include <tests/app/process/clientprocess.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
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

namespace {

// The environment of the client: this process's, with the test's values over it.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides)
{
    std::map<std::string, std::string> values;
    for(char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if(equals != std::string::npos)
            values[text.substr(0, equals)] = text.substr(equals + 1);
    }
    if(const std::string preload = test::glDriverPreloadForChildren(); !preload.empty())
        values["LD_PRELOAD"] = preload;
    for(const auto& [name, value] : overrides)
        values[name] = value;
    std::vector<std::string> environment;
    for(const auto& [name, value] : values)
        environment.push_back(name + "=" + value);
    return environment;
}

} // namespace

struct ClientProcess::Child
{
    int pid = -1;
    int out = -1;
};

ClientProcess::ClientProcess(const Options& options) : m_child(std::make_unique<Child>())
{
    // Everything the child needs is made before the fork: between fork and exec the child of a
    // threaded process may only make async-signal-safe calls, since a lock another thread held
    // at the fork (the allocator's, say) stays locked in the child for good.
    std::map<std::string, std::string> overrides(options.env.begin(), options.env.end());
    overrides["HOME"] = m_home.path();
    std::vector<std::string> environment = childEnvironment(overrides);
    std::vector<char*> envp;
    for(std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string binary = clientBinary();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for(const std::string& arg : options.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int pipeFds[2];
    if(::pipe2(pipeFds, O_CLOEXEC) != 0)
        std::abort();
    m_child->pid = ::fork();
    if(m_child->pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        if(!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0)
            ::_exit(125);
        if(options.denySockets)
            denySocketCalls();
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    m_child->out = pipeFds[0];
}

ClientProcess::~ClientProcess()
{
    if(m_child->pid > 0) {
        ::kill(m_child->pid, SIGKILL);
        ::waitpid(m_child->pid, nullptr, 0);
    }
    if(m_child->out >= 0)
        ::close(m_child->out);
}

bool ClientProcess::readMore(std::chrono::milliseconds timeout)
{
    if(timeout.count() >= 0) {
        pollfd ready{m_child->out, POLLIN, 0};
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
        n = ::read(m_child->out, buffer, sizeof(buffer));
    } while(n < 0 && errno == EINTR);
    if(n == 0)
        m_outputEnded = true;
    if(n <= 0)
        return false;
    m_output.append(buffer, static_cast<size_t>(n));
    return true;
}

void ClientProcess::sendSignal(int signal)
{
    ::kill(m_child->pid, signal);
}

int ClientProcess::finish(std::chrono::seconds bound)
{
    // The client's own end is waited for, not the end of its output: a process it started
    // may hold the output open after the client has gone.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    for(;;) {
        if(m_outputEnded || !readMore(std::chrono::milliseconds(50)))
            std::this_thread::sleep_for(std::chrono::milliseconds(m_outputEnded ? 20 : 0));
        if(::waitpid(m_child->pid, &status, WNOHANG) == m_child->pid)
            break;
        if(std::chrono::steady_clock::now() >= deadline) {
            m_output += "\n[the client did not end within " + std::to_string(bound.count()) + " s and was killed]\n";
            ::kill(m_child->pid, SIGKILL);
            ::waitpid(m_child->pid, &status, 0);
            break;
        }
    }
    // What it wrote before its end is still in the pipe.
    while(!m_outputEnded && readMore(std::chrono::milliseconds(0))) {}
    m_child->pid = -1;
    if(WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

std::string ClientProcess::userFile(const std::string& name) const
{
    return m_home.read(name);
}
