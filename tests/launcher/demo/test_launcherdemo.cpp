#include <tests/support/eventually.h>
#include <tests/support/ownnetwork.h>
#include <tests/support/runprogram.h>
#include <tests/support/tempdir.h>
#include <tests/support/userinjector.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The launcher refuses to install while the user's one client lock is held, and that lock is an
// abstract socket: in a network namespace of the test process's own, a client that another test
// run started is never met. Where no namespace can be made, the demo runs where it is.
std::string s_ownNetworkError = "not entered";

class OwnNetwork : public testing::Environment
{
public:
    void SetUp() override { s_ownNetworkError = test::enterOwnNetwork(); }
};

testing::Environment* const s_ownNetwork = testing::AddGlobalTestEnvironment(new OwnNetwork);

// The primary button at 96 DPI on the private display (scale 1).
constexpr int s_primaryX = 450, s_primaryY = 384;

// The client's login window: 280 x 212, centred in the client's 1024 x 768 window, with its
// title bar on top and a label above each of its three fields.
constexpr int s_loginLeft = (1024 - 280) / 2, s_loginTop = (768 - 212) / 2;
constexpr long s_loginRim = 0xb08a40;

struct Band
{
    const char* text;
    int left, top, right, bottom;
};
// Inside the title bar and the labels, clear of rims and fields; the panels under them are dark.
constexpr Band s_loginTexts[] = {
    {"title", s_loginLeft + 8, s_loginTop + 4, s_loginLeft + 272, s_loginTop + 22},
    {"Account", s_loginLeft + 8, s_loginTop + 31, s_loginLeft + 140, s_loginTop + 45},
    {"Password", s_loginLeft + 8, s_loginTop + 79, s_loginLeft + 140, s_loginTop + 93},
    {"Character", s_loginLeft + 8, s_loginTop + 127, s_loginLeft + 140, s_loginTop + 141},
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Processes whose executable lies under a folder.
std::vector<pid_t> processesUnder(const fs::path& folder)
{
    std::vector<pid_t> found;
    const std::string prefix = fs::weakly_canonical(folder).string() + "/";
    std::error_code error;
    for(const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if(name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string exe = fs::read_symlink(entry.path() / "exe", error).string();
        if(!error && exe.rfind(prefix, 0) == 0)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// scripts/run-launcher.sh in its own process group, with the programs of this build, its own
// build folder for the keyed launcher and a fresh installation folder.
class LauncherDemo : public ::testing::Test
{
protected:
    ~LauncherDemo() override
    {
        for(pid_t client : processesUnder(m_root.path()))
            ::kill(client, SIGKILL);
        if(m_script > 0) {
            ::kill(-m_script, SIGTERM);
            if(!eventually([this] { return ::waitpid(m_script, nullptr, WNOHANG) == m_script; }, 20s)) {
                ::kill(-m_script, SIGKILL);
                ::waitpid(m_script, nullptr, 0);
            }
        }
    }

    // The launcher flags go after the script's name; without any, the launcher opens its window.
    void start(std::vector<std::string> flags = {})
    {
        ::setenv("ZX_DEMO_BUILD", m_build.c_str(), 1);
        ::setenv("ZX_DEMO_PROGRAMS", m_programs.c_str(), 1);
        ::setenv("ZX_DEMO_ROOT", m_root.path().c_str(), 1);
        // Shares the machine with the rest of the test run.
        ::setenv("ZX_JOBS", std::getenv("ZX_JOBS") ? std::getenv("ZX_JOBS") : "2", 1);
        keepOwnHome();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::string script = std::string(ZX_SOURCE_DIR) + "/scripts/run-launcher.sh";
        std::vector<char*> arguments = {script.data()};
        for(std::string& flag : m_scriptFlags)
            arguments.push_back(flag.data());
        for(std::string& flag : flags)
            arguments.push_back(flag.data());
        arguments.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&m_script, script.c_str(), &actions, &attributes, arguments.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    // What the launcher and the installed client keep in the user's folders (the client's log
    // among it) goes into the test's own HOME; the script's builds keep the caches that HOME held
    // (the compiler's, and the Windows build's libraries), by their default places there.
    void keepOwnHome()
    {
        const char* cache = std::getenv("XDG_CACHE_HOME");
        if(!cache || !*cache) {
            const char* home = std::getenv("HOME");
            ::setenv("XDG_CACHE_HOME", (std::string(home ? home : "") + "/.cache").c_str(), 1);
        }
        if(!std::getenv("CCACHE_DIR"))
            ::setenv("CCACHE_DIR", (std::string(std::getenv("XDG_CACHE_HOME")) + "/ccache").c_str(), 1);
        ::setenv("HOME", m_home.path().c_str(), 1);
    }

    std::string phase() const
    {
        auto report = nlohmann::json::parse(readFile(m_root.path() / "launcher-status.json"), nullptr, false);
        return report.is_object() && report.contains("phase") ? report["phase"].get<std::string>() : std::string();
    }

    void clickPrimary()
    {
        m_x.moveTo(m_window, s_primaryX, s_primaryY);
        m_x.click(1);
    }

    std::string log() const { return readFile(m_log); }

    // The script's exit status once it has ended by itself; -1 when it did not end in time.
    int exitStatus(std::chrono::milliseconds time)
    {
        int status = -1;
        if(!eventually([&] { return ::waitpid(m_script, &status, WNOHANG) == m_script; }, time))
            return -1;
        m_script = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The folder of the installation's current release, under "releases".
    std::string installedRelease() const
    {
        auto current = nlohmann::json::parse(readFile(m_root.path() / "current.json"), nullptr, false);
        if(!current.is_object() || !current.contains("manifest"))
            return {};
        return current.value("generation", current["manifest"].get<std::string>());
    }

    // The README's flow: install in one run, play in the next; the installed client plays on the
    // game server of the run that started it, so Enter in its login window logs in.
    void installThenLogIn()
    {
        ASSERT_TRUE(m_x.isOpen());
        start({"--install"});
        // The first run builds the keyed launcher.
        ASSERT_EQ(exitStatus(25min), 0) << log();
        EXPECT_NE(log().find("Installing into " + m_root.path().string() + "\n"), std::string::npos) << log();
        EXPECT_FALSE(installedRelease().empty()) << log();

        start({"--play"});
        std::uintptr_t client = 0;
        ASSERT_TRUE(eventually([&] { return (client = m_x.findWindow("Zorvanex")) != 0; }, 25min)) << log();
        EXPECT_EQ(log().find("Installing into"), std::string::npos) << log();
        EXPECT_NE(log().find("Installation folder: " + m_root.path().string() + "\n"), std::string::npos) << log();
        ASSERT_TRUE(eventually([&] { return m_x.pixel(client, s_loginLeft, s_loginTop + 122) == s_loginRim; }, 60s))
            << std::hex << m_x.pixel(client, s_loginLeft, s_loginTop + 122);
        m_x.focus(client);
        m_x.tap("Return");
        EXPECT_TRUE(eventually([this] { return gameServerLog().find("\nlogin Hero\n") != std::string::npos; }, 60s))
            << gameServerLog() << log();
    }

    // The demo's game server log of the last run.
    std::string gameServerLog() const { return readFile(fs::path(m_build) / "demo" / "game-server.log"); }

    // Pixels of drawn text (light on the dark panels) in a band of a window.
    int glyphPixels(std::uintptr_t window, const Band& band)
    {
        int count = 0;
        for(int y = band.top; y < band.bottom; ++y)
            for(int x = band.left; x < band.right; ++x)
                count += ((m_x.pixel(window, x, y) >> 16) & 0xFF) >= 0x90;
        return count;
    }

    std::string m_build = ZX_DEMO_BUILD_DIR;
    std::string m_programs = ZX_PROGRAMS_DIR;
    // The script's own options, before the launcher's flags.
    std::vector<std::string> m_scriptFlags;
    test::TempDir m_root;
    test::TempDir m_logs;
    test::TempDir m_home;
    std::string m_log = m_logs.file("run-launcher.log");
    UserInjector m_x;
    std::uintptr_t m_window = 0;
    pid_t m_script = -1;
};

TEST_F(LauncherDemo, InstallThenPlayStartsTheInstalledClient)
{
    ASSERT_TRUE(m_x.isOpen());
    start();
    // The first run builds the keyed launcher.
    ASSERT_TRUE(eventually([this] { return (m_window = m_x.findWindow("Zorvanex Launcher")) != 0; }, 25min)) << log();
    ASSERT_TRUE(eventually([this] { return phase() == "install"; }, 60s)) << log();
    // The primary button is enabled once the check has reported.
    ASSERT_TRUE(eventually([this] { return m_x.pixel(m_window, 304, 360) == 0x6832A4; }));
    // The report is written when an operation ends; the install downloads the whole client.
    clickPrimary();
    ASSERT_TRUE(eventually([this] { return phase() != "install"; }, 15min)) << log();
    ASSERT_EQ(phase(), "ready") << readFile(m_root.path() / "launcher-status.json") << log();
    ASSERT_TRUE(eventually([this] { return m_x.pixel(m_window, 304, 360) == 0x6832A4; }));
    clickPrimary();
    ASSERT_TRUE(eventually([this] { return phase() != "ready"; }, 5min)) << log();
    ASSERT_EQ(phase(), "client-started") << readFile(m_root.path() / "launcher-status.json") << log();

    // The client runs from the installed release; once it ends, so does the demo.
    std::vector<pid_t> clients = processesUnder(m_root.path() / "releases");
    ASSERT_EQ(clients.size(), 1u) << log();
    EXPECT_TRUE(eventually([this] { return m_x.findWindow("Zorvanex Launcher") == 0; }, 30s));

    // Its login window as a player sees it: the title and the field labels are written.
    std::uintptr_t client = 0;
    ASSERT_TRUE(eventually([&] { return (client = m_x.findWindow("Zorvanex")) != 0; }, 60s)) << log();
    ASSERT_TRUE(eventually([&] { return m_x.pixel(client, s_loginLeft, s_loginTop + 122) == s_loginRim; }, 60s))
        << std::hex << m_x.pixel(client, s_loginLeft, s_loginTop + 122);
    for(const Band& band : s_loginTexts)
        EXPECT_TRUE(eventually([&] { return glyphPixels(client, band) > 0; })) << band.text;
    ::kill(clients[0], SIGTERM);
    EXPECT_EQ(exitStatus(60s), 0) << log();
}

// Every run serves a release of its own: a second run on the same installation updates it to
// that release.
TEST_F(LauncherDemo, ASecondRunUpdatesTheInstallationOfTheFirst)
{
    start({"--install"});
    // The first run builds the keyed launcher.
    ASSERT_EQ(exitStatus(25min), 0) << log();
    const std::string first = installedRelease();
    ASSERT_FALSE(first.empty()) << log();

    start({"--update"});
    ASSERT_EQ(exitStatus(25min), 0) << log();
    const std::string second = installedRelease();
    EXPECT_FALSE(second.empty()) << log();
    EXPECT_NE(second, first);
}

// The README's flow: install in one run, play in the next. The installed client plays on the
// game server of the run that started it, so Enter in its login window logs in.
TEST_F(LauncherDemo, InstalledByOneRunPlaysOnTheNextRunsServer)
{
    installThenLogIn();
    if(HasFatalFailure())
        return;

    // The launcher waits for the client's end, and the run for the launcher's.
    std::vector<pid_t> clients = processesUnder(m_root.path() / "releases");
    ASSERT_EQ(clients.size(), 1u) << log();
    ::kill(clients[0], SIGTERM);
    EXPECT_EQ(exitStatus(60s), 0) << log();
}

// A client of this user that already runs keeps the launcher from installing: the demo says so
// before it builds anything.
TEST_F(LauncherDemo, SaysWhyWhenAClientAlreadyRuns)
{
    if(!s_ownNetworkError.empty())
        GTEST_SKIP() << "no network namespace of our own: " << s_ownNetworkError;
    // The client's lock, held as a running client holds it.
    int lock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(lock, 0);
    const std::string name = std::to_string(::getuid()) + ":Local\\MordunZorvane.PlayerClient";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path + 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    ASSERT_EQ(::bind(lock, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(lock, 1), 0);

    start();
    const int status = exitStatus(60s);
    ::close(lock);
    EXPECT_EQ(status, 1) << log();
    EXPECT_NE(log().find("client of this user is already running"), std::string::npos) << log();
    EXPECT_FALSE(fs::exists(m_root.path() / "launcher.lock"));
}

// The demo with --windows: the Windows launcher and client under Wine, in the Wine prefix of the
// demo's Windows build folder. The Windows half of the test run runs it, with its build's client
// (ZX_DEMO_WINDOWS_CLIENT) and a demo build folder of its own (ZX_DEMO_WINDOWS_BUILD), so that the
// script builds the keyed launcher alone.
class LauncherDemoOnWindows : public LauncherDemo
{
protected:
    void SetUp() override
    {
        const char* client = std::getenv("ZX_DEMO_WINDOWS_CLIENT");
        const char* build = std::getenv("ZX_DEMO_WINDOWS_BUILD");
        if(!client || !build)
            GTEST_SKIP() << "the Windows half of the test run runs it, with the Windows build's client";
        m_build = build;
        m_scriptFlags = {"--windows"};
        // This build's programs and the Windows client, in the one folder the script takes.
        m_programs = m_programFolder.path().string();
        for(const char* program :
            {"Zorvanex", "make_sample_world", "make_sample_fonts", "sample_game_server", "fake_release_server"})
            fs::create_symlink(fs::path(ZX_PROGRAMS_DIR) / program, m_programFolder.path() / program);
        fs::create_symlink(client, m_programFolder.path() / "Zorvanex.exe");
        m_onWindows = true;
    }

    ~LauncherDemoOnWindows() override
    {
        // Whatever a failed run left in the demo's prefix ends with its Wine server.
        if(m_onWindows)
            inPrefix({"wineserver", "-k"});
    }

    // Runs a program in the demo's Wine prefix, with the environment of the tree's Wine programs;
    // its exit status. Its output goes nowhere: a Wine service it starts would hold it open.
    int inPrefix(const std::vector<std::string>& command) const
    {
        std::vector<std::string> arguments = {"-c",
                                              "zx_lib=\"$1/scripts/lib\" && . \"$zx_lib/wine.sh\" && zx_wine_use "
                                              "\"$2\" && shift 2 && \"$@\" >/dev/null 2>&1 </dev/null",
                                              "sh", ZX_SOURCE_DIR, m_build + "-windows/wine"};
        arguments.insert(arguments.end(), command.begin(), command.end());
        return test::runProgram("/bin/sh", arguments, ZX_SOURCE_DIR).exitCode;
    }

    test::TempDir m_programFolder;
    bool m_onWindows = false;
};

TEST_F(LauncherDemoOnWindows, InstalledByOneRunPlaysOnTheNextRunsServer)
{
    installThenLogIn();
    if(HasFatalFailure())
        return;

    // Closed as the user closes its window: the launcher waits for the client's end, and the run
    // for the launcher's.
    EXPECT_EQ(inPrefix({"wine", "taskkill", "/im", "Zorvanex.exe"}), 0);
    EXPECT_EQ(exitStatus(60s), 0) << log();
}

} // namespace
