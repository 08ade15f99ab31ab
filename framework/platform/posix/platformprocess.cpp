// Programs start through posix_spawn, looked up in PATH when the name has no "/".
#include <framework/platform/platformstart.h>

#include <framework/platform/platformrules.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

namespace {

// Collects the started program's exit status when it ends, so that it leaves no zombie; the
// program runs on its own as a started Windows program would.
void reapWhenDone(pid_t pid)
{
    try {
        std::thread([pid] {
            int status = 0;
            while(waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    } catch(const std::system_error&) {
        // No thread to spare: the ended program stays a zombie until the client exits.
    }
}

// Starts program with args after it; 0 or the error.
int startProcess(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> argvText;
    argvText.reserve(args.size() + 1);
    argvText.push_back(program);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for(std::string& arg : argvText)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The program starts with default signal handling and nothing blocked, whatever the client
    // ignores or blocks itself.
    posix_spawnattr_t attributes;
    if(posix_spawnattr_init(&attributes) != 0)
        return EINVAL;
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int result = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if(result == 0)
        reapWhenDone(pid);
    return result;
}

} // namespace

bool platformstart::startProgram(const std::string& program, const std::vector<std::string>& args)
{
    // Programs of this system usually have no ".exe" ending, so the name as given is the second
    // choice.
    const std::string withExe = platformrules::withExeSuffix(program);
    if(startProcess(withExe, args) == 0)
        return true;
    return withExe != program && startProcess(program, args) == 0;
}

void platformstart::openWebAddress(const std::string& address)
{
    startProcess("xdg-open", {address});
}
