/*
 * Tests how programs are started, found by window class and killed on a system with X11. The test
 * binary is its own helper: when the environment names a descriptor, a static initializer copies
 * the process's command line there and exits, and spawnPrinter reads it back through a pipe. The
 * window tests talk to a private Xvfb server, whose address must be in DISPLAY before a display is
 * opened. The fixture creates windows with chosen classes, owners and machine names, and forks
 * idle children that serve as targets for killProcess.
 */
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <framework/platform/platform.h>
#include <tests/support/tempdir.h>

namespace {

const char* const kArgvFdVariable = "ZX_TEST_ARGV_FD";

// Started as the argument printer (the variable names a descriptor), the test binary writes its
// arguments there, each ending with a zero byte, and ends before any test runs.
[[maybe_unused]] const bool s_printedArguments = [] {
    const char* fdText = std::getenv(kArgvFdVariable);
    if(!fdText)
        return false;
    const int out = std::atoi(fdText);
    // The kernel lists the arguments here from argv[0] on, each followed by a zero byte, so an
    // empty argument still shows as a zero byte of its own.
    const int in = open("/proc/self/cmdline", O_RDONLY);
    char buffer[4096];
    ssize_t got = 0;
    while(in >= 0 && (got = read(in, buffer, sizeof(buffer))) > 0)
        if(write(out, buffer, static_cast<size_t>(got)) != got)
            _exit(1);
    // _exit skips exit handlers and static destructors, so nothing else of the test program runs
    // in the helper.
    _exit(0);
}();

std::string testBinary()
{
    // The link is resolved here because /proc/self/exe means a different file in each process that
    // opens it; symlinks made by the tests need the real path.
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

struct SpawnResult
{
    bool started = false;
    std::vector<std::string> argv;
};

// Spawns through the platform with the printer's descriptor in the environment and reads the
// arguments the program received; the pipe ends when the program does.
SpawnResult spawnPrinter(const std::string& program, const std::vector<std::string>& args)
{
    // Descriptors from pipe() stay open across exec, so the started program can use the write end
    // under the same number.
    int fds[2];
    if(pipe(fds) != 0)
        return {};
    setenv(kArgvFdVariable, std::to_string(fds[1]).c_str(), 1);
    SpawnResult result;
    result.started = g_platform.spawnProcess(program, args);
    // Unset at once, so that no later child of the test turns into a printer.
    unsetenv(kArgvFdVariable);
    // This copy of the write end must be closed before reading, or the read below would never see
    // the end of the pipe. After a failed start no writer is left, and argv stays empty.
    close(fds[1]);
    std::string received;
    char buffer[4096];
    ssize_t got = 0;
    while((got = read(fds[0], buffer, sizeof(buffer))) > 0)
        received.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    size_t start = 0;
    // Splits at the zero bytes and relies on the last argument having one too: "a\0\0b\0" gives
    // "a", "" and "b".
    while(start < received.size()) {
        const size_t end = received.find('\0', start);
        result.argv.push_back(received.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace

TEST(PlatformProcess, ArgumentsArriveIntact)
{
    // These are values that a shell or a careless quoting step would split, expand or drop; they
    // must arrive byte for byte.
    const std::vector<std::string> args = {
        "plain", "with space", R"(quote"inside)", R"(back\slash)", R"(trailing\)", R"(\"both\\")", "", "*", "$HOME; ls",
    };
    test::TempDir dir;
    // Running through a symlink keeps the link's path in argv[0], which shows below which of the
    // candidate names was started.
    std::filesystem::create_symlink(testBinary(), dir.file("printer.exe"));
    std::filesystem::create_symlink(testBinary(), dir.file("native"));

    // The name with ".exe" comes first; a program of this system without that ending is found too.
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("printer"), dir.file("printer.exe")},
        {dir.file("printer.exe"), dir.file("printer.exe")},
        {dir.file("native"), dir.file("native")},
    };
    for(const auto& [program, started] : cases) {
        const SpawnResult result = spawnPrinter(program, args);
        ASSERT_TRUE(result.started) << program;
        // One more than the arguments passed, for argv[0]. The check is fatal because the next
        // lines index into argv.
        ASSERT_EQ(result.argv.size(), args.size() + 1) << program;
        EXPECT_EQ(result.argv[0], started);
        EXPECT_EQ(std::vector<std::string>(result.argv.begin() + 1, result.argv.end()), args);
    }
    // Neither "missing.exe" nor "missing" exists, and that has to show in the return value.
    EXPECT_FALSE(g_platform.spawnProcess(dir.file("missing"), {}));
}

namespace {

// An X server of the test's own: Xvfb picks a free display and reports it through a pipe, so
// reading the number is the wait for the server to accept connections.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        int fds[2];
        if(pipe(fds) != 0)
            return;
        m_pid = fork();
        if(m_pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            // execlp returns only on failure. The child then exits, its end of the pipe closes,
            // and the parent reads no number.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "64x64x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        // Stops at the line feed that follows the number, so "99\n" becomes display ":99". End of
        // file without a number leaves m_display empty, which the fixture takes as no server.
        while(read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if(!number.empty())
            m_display = ":" + number;
    }
    ~PrivateXServer()
    {
        // The pid is still -1 when the pipe or the fork failed. It must not reach kill, where -1
        // addresses every process the user may signal.
        if(m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would signal and wait for the same server a second time.
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// A process that waits to be ended.
pid_t startIdleProcess()
{
    // The child never leaves this function, so it cannot go on to run the rest of the test beside
    // its parent.
    const pid_t pid = fork();
    if(pid == 0) {
        for(;;)
            pause();
    }
    return pid;
}

bool isStillRunning(pid_t pid)
{
    // Works for direct children only: waitpid gives 0 while the child runs and its pid once it has
    // ended, which also reaps it.
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

// Gives each test its own X server. The server is a member, so it is up before SetUp and stops
// only after TearDown has closed the connection to it.
class WindowProbeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if(m_server.display().empty())
            GTEST_SKIP() << "Xvfb could not be started";
        if(const char* old = std::getenv("DISPLAY"))
            m_oldDisplay = old;
        setenv("DISPLAY", m_server.display().c_str(), 1);
        // A null name makes Xlib read DISPLAY, so the variable has to be set first.
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
    }
    void TearDown() override
    {
        for(pid_t pid : m_children) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if(m_display)
            XCloseDisplay(m_display);
        if(m_oldDisplay)
            setenv("DISPLAY", m_oldDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    // A top-level window (or one inside a frame without a class) of that class.
    Window makeWindow(const char* className, bool inFrame = false)
    {
        // With a frame, the window is a grandchild of the root, as under a window manager that
        // reparents windows, so a search of the root's direct children alone would miss it.
        Window parent = DefaultRootWindow(m_display);
        if(inFrame)
            parent = XCreateSimpleWindow(m_display, parent, 0, 0, 10, 10, 0, 0, 0);
        Window window = XCreateSimpleWindow(m_display, parent, 0, 0, 10, 10, 0, 0, 0);
        XClassHint hint{};
        std::string name = className;
        hint.res_name = name.data();
        hint.res_class = name.data();
        XSetClassHint(m_display, window, &hint);
        // Waits until the server has handled the requests, so that a lookup over another
        // connection sees the window with its class.
        XSync(m_display, False);
        return window;
    }
    void setOwner(Window window, unsigned long pid)
    {
        // Xlib takes data of format 32 as an array of long, even where long has 64 bits, which is
        // why the pid is passed as unsigned long.
        XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XSync(m_display, False);
    }
    void setMachine(Window window, const char* machine)
    {
        XChangeProperty(m_display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(machine), static_cast<int>(std::strlen(machine)));
        XSync(m_display, False);
    }
    pid_t idleChild()
    {
        const pid_t pid = startIdleProcess();
        // Recorded so that TearDown ends the child even when an assertion leaves the test early.
        m_children.push_back(pid);
        return pid;
    }

    PrivateXServer m_server;
    Display* m_display = nullptr;
    std::optional<std::string> m_oldDisplay;
    std::vector<pid_t> m_children;
};

} // namespace

TEST_F(WindowProbeTest, FindsWindowsByClass)
{
    makeWindow("ZxProbeTarget");
    makeWindow("ZxFramed", true);
    EXPECT_TRUE(g_platform.isProcessRunning("ZxProbeTarget"));
    EXPECT_TRUE(g_platform.isProcessRunning("ZxFramed"));
    // "ZxProbe" is only the beginning of an existing class, so this fails if names are matched by
    // prefix.
    EXPECT_FALSE(g_platform.isProcessRunning("ZxProbe"));
    EXPECT_FALSE(g_platform.killProcess("ZxNoSuchClass"));

    // With no display to ask, the same window counts as not found.
    unsetenv("DISPLAY");
    EXPECT_FALSE(g_platform.isProcessRunning("ZxProbeTarget"));
}

TEST_F(WindowProbeTest, KillEndsTheWindowsOwner)
{
    const pid_t target = idleChild();
    setOwner(makeWindow("ZxProbeTarget"), static_cast<unsigned long>(target));
    EXPECT_TRUE(g_platform.killProcess("ZxProbeTarget"));
    int status = 0;
    // Reaps the target and yields its status. The idle process never exits by itself, so SIGKILL
    // in the status is the work of killProcess.
    ASSERT_EQ(waitpid(target, &status, 0), target);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(WindowProbeTest, KillRefusesWindowsThatNameNoProcessOfThisMachine)
{
    const pid_t remote = idleChild();
    const Window remoteWindow = makeWindow("ZxRemote");
    setOwner(remoteWindow, static_cast<unsigned long>(remote));
    // The pid belongs to a live local child, so the foreign machine name is the one thing that
    // speaks against killing it.
    setMachine(remoteWindow, "elsewhere.invalid");
    makeWindow("ZxNoOwner");
    // 0 would signal the whole process group of this test.
    setOwner(makeWindow("ZxOwnerZero"), 0);

    EXPECT_FALSE(g_platform.killProcess("ZxRemote"));
    EXPECT_FALSE(g_platform.killProcess("ZxNoOwner"));
    EXPECT_FALSE(g_platform.killProcess("ZxOwnerZero"));
    EXPECT_TRUE(isStillRunning(remote));
}
