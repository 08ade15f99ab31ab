/*
 * Runs a program in a child process, collecting its output and exit code.
 */
#include <tests/support/runprogram.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace test {

const int kFatalExitCode = 255;

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for(const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if(pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if(pid == 0) {
        // Both streams share one pipe, so the output holds them in the order written.
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        if(chdir(workingDir.c_str()) != 0)
            _exit(120);
        // execv returns only on failure; _exit then leaves without running the parent's exit
        // handlers or flushing its copied buffers.
        execv(program.c_str(), argv.data());
        _exit(121);
    }
    // While the parent held this end open, read would never report the end.
    close(out[1]);
    ProgramResult result;
    char buffer[4096];
    ssize_t got;
    // Reading comes before waiting, since a child blocked on a full pipe would never exit.
    while((got = read(out[0], buffer, sizeof(buffer))) > 0)
        result.output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string selfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

} // namespace test
