/*
 * Runs a crash function in a forked child whose output goes to files in the test's folder, then
 * hands back its wait status and both texts.
 */
#include <tests/platform/crashchild.h>

#include <framework/platform/crashhandler.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

const char* const kModuleAndSymbol = "test_platform(_ZN9crashtest";

CrashRun crashInChild(const test::TempDir& dir, void (*crash)())
{
    // Output still buffered here would be copied by fork and could be written a second time by the
    // child.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if(pid == 0) {
        if(chdir(dir.path().c_str()) != 0)
            _exit(100);
        dup2(open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        dup2(open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        setTestCrashFacts();
        installCrashHandler();
        crash();
        // Reached only when the crash function returns; the parent then sees a normal exit, which
        // endedByFault rejects.
        _exit(101);
    }
    CrashRun run;
    waitpid(pid, &run.status, 0);
    run.out = dir.read("out.txt");
    run.err = dir.read("err.txt");
    return run;
}

bool endedByFault(const CrashRun& run, int signal, std::uint32_t)
{
    return WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal;
}
