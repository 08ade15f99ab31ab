#include <launcher/artwork.h>
#include <launcher/backdrop.h>
#include <launcher/windowlayout.h>

#include <tests/launcher/releaseserverfixture.h>
#include <tests/support/ownnetwork.h>
#include <tests/support/xinjector.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace launcher {
namespace {

using namespace std::chrono_literals;
using test::readFile;
namespace fs = std::filesystem;

// The real clients these tests start take the user's one client lock, an abstract socket: in a
// network namespace of the test process's own, no other client's lock is met.
class OwnNetwork : public testing::Environment
{
public:
    void SetUp() override { s_unavailable = ::test::enterOwnNetwork(); }
    static inline std::string s_unavailable;
};

testing::Environment* const s_ownNetwork = testing::AddGlobalTestEnvironment(new OwnNetwork);

// Window coordinates of the layout at 96 DPI on the private display (scale 1).
constexpr int s_primaryX = 450, s_primaryY = 384;
constexpr int s_closeX = 871, s_closeY = 22;

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds time = 30s)
{
    auto deadline = std::chrono::steady_clock::now() + time;
    while(!done()) {
        if(std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The launcher program in window mode against the fake server, on the test's display.
class LauncherOnDisplay : public test::ReleaseServerTest
{
protected:
    ~LauncherOnDisplay() override
    {
        if(m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    void start(const std::string& flag = std::string())
    {
        ::setenv("ZX_TEST_TRUST_KEY", m_generator.publicKeyHex().c_str(), 1);
        ::setenv("ZX_TEST_UPDATE_BASE", (m_server.origin() + "/updates/").c_str(), 1);
        std::string program = ZX_LAUNCHER_PROGRAM, root = "--root=" + m_root.path().string();
        std::string extra = flag;
        char* arguments[] = {program.data(), root.data(), flag.empty() ? nullptr : extra.data(), nullptr};
        ASSERT_EQ(posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, arguments, environ), 0);
        ASSERT_TRUE(m_x.isOpen());
        ASSERT_TRUE(eventually([this] { return (m_window = m_x.findWindow("Zorvanex Launcher")) != 0; }));
    }

    // The exit code once the program has ended within the time, else -1.
    int exitCode(std::chrono::milliseconds time = 20s)
    {
        int status = 0;
        bool ended = eventually([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, time);
        if(!ended)
            return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void click(int x, int y)
    {
        m_x.moveTo(m_window, x, y);
        m_x.click(1);
    }

    std::string statusPhase() const
    {
        std::string text = readFile(m_root / "launcher-status.json");
        auto report = nlohmann::json::parse(text, nullptr, false);
        return report.is_object() && report.contains("phase") ? report["phase"].get<std::string>() : std::string();
    }

    XInjector m_x;
    std::uintptr_t m_window = 0;
    pid_t m_pid = -1;
};

TEST_F(LauncherOnDisplay, TheWindowShowsTheArtworkAndItsPrimaryButtonInstalls)
{
    publish("1.3.0", 20);
    start();
    ASSERT_TRUE(eventually([this] { return statusPhase() == "install"; }));
    // The enabled primary button: its fill and its frame.
    ASSERT_TRUE(eventually([this] { return m_x.pixel(m_window, 304, 360) == 0x6832A4; }));
    EXPECT_EQ(m_x.pixel(m_window, 300, 352), 0xC293F1);
    EXPECT_TRUE(m_x.screenshot(m_window, std::string(ZX_TEST_BINARY_DIR) + "/launcher-window.ppm"));

    // The backdrop from the built-in artwork, the header band and the window frame.
    auto artwork = decodeArtwork(builtInArtwork());
    ASSERT_TRUE(artwork);
    Picture backdrop = makeBackdrop(*artwork, 900, 580);
    for(auto [x, y] : {std::pair{20, 300}, {880, 100}, {200, 432}, {20, 560}}) {
        const uint8_t* p = &backdrop.pixels[(static_cast<size_t>(y) * 900 + x) * 4];
        EXPECT_EQ(m_x.pixel(m_window, x, y), (p[2] << 16) | (p[1] << 8) | p[0]) << x << "," << y;
    }
    EXPECT_EQ(m_x.pixel(m_window, 320, 20), 0x0D0A15);
    EXPECT_EQ(m_x.pixel(m_window, 320, 44), 0x402F4D);
    EXPECT_EQ(m_x.pixel(m_window, 0, 300), 0x513A5E);

    const int objects = m_server.totalRequests();
    click(s_primaryX, s_primaryY);
    ASSERT_TRUE(eventually([this] { return statusPhase() == "ready"; }));
    EXPECT_GT(m_server.totalRequests(), objects);
    EXPECT_TRUE(fs::exists(m_root / "current.json"));
    auto report = nlohmann::json::parse(readFile(m_root / "launcher-status.json"));
    EXPECT_EQ(report["installedVersion"], "1.3.0");

    click(s_closeX, s_closeY);
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(LauncherOnDisplay, AHeldInstallationShowsItsErrorWithTheButtonsDisabled)
{
    auto held = platform::lockRoot(m_root.path().string());
    ASSERT_TRUE(held);
    start();
    // The disabled primary button.
    ASSERT_TRUE(eventually([this] { return m_x.pixel(m_window, 304, 360) == 0x251834; }));
    EXPECT_TRUE(fs::exists(m_root / "launcher-startup-error.json"));
    click(s_primaryX, s_primaryY);
    // The keyboard moves between the enabled buttons (minimise, then close) and presses one.
    m_x.focus(m_window);
    m_x.tap("Tab");
    m_x.tap("Tab");
    EXPECT_TRUE(eventually([this] { return m_x.pixel(m_window, 850, 8) == 0xD9BBF6; }, 5s));
    m_x.tap("Return");
    EXPECT_EQ(exitCode(), 1);
    EXPECT_FALSE(fs::exists(m_root / "launcher-status.json"));
    platform::closeLock(*held);
}

TEST_F(LauncherOnDisplay, ThePreviewFlagsSetTheLayout)
{
    start("--preview-dpi=120");
    ASSERT_TRUE(eventually([this] { return fs::exists(m_root / "launcher-status.json"); }));
    auto layout = nlohmann::json::parse(readFile(m_root / "launcher-layout.json"));
    EXPECT_EQ(layout["dpi"], 120);
    EXPECT_EQ(layout["preview"], true);
    EXPECT_EQ(layout["width"], 1125);
    EXPECT_EQ(layout["height"], 725);
    EXPECT_EQ(layout["workWidth"], 1280);
    // The close button of the larger layout.
    m_x.moveTo(m_window, roundScaled(871 * 1.25), roundScaled(22 * 1.25));
    m_x.click(1);
    EXPECT_EQ(exitCode(), 0);
}

// The engine starts the client of an installed release, on the test's display; the root's lock
// is held as the program entry holds it.
class ClientOnDisplay : public test::ReleaseServerTest
{
protected:
    void install(const std::string& client, const std::map<std::string, std::string>& files = {})
    {
        tools::ReleaseGenerator::publish(m_server, m_generator.make("1.3.0", 20, client, files));
        // The real client is large, and the fake server in this process slow to send it on a busy
        // machine: time-outs far above the engine's own.
        m_engine->Client.responseHeaderTimeout = m_engine->Client.requestTimeout = std::chrono::seconds(240);
        Result installed;
        Status error = m_engine->update(installed);
        ASSERT_FALSE(error) << error->text;
        auto lock = platform::lockRoot(m_root.path().string());
        ASSERT_TRUE(lock) << lock.error().text;
        m_engine->installationLock = *lock;
    }
    ~ClientOnDisplay() override { platform::closeLock(m_engine->installationLock); }

    XInjector m_x;
};

TEST_F(ClientOnDisplay, AClientWithoutAWindowNeverCountsAsStarted)
{
    ASSERT_TRUE(m_x.isOpen());
    ASSERT_NO_FATAL_FAILURE(install(test::fakeClientBytes()));
    // The fake client takes the lock and maps no window, then exits at once or a little later.
    for(const char* behaviour : {"run:0", "run:1500"}) {
        ::setenv("ZX_FAKE_CLIENT", behaviour, 1);
        Result result;
        EXPECT_EQ(test::errorText(m_engine->playGUI(result)), "client exited during startup") << behaviour;
    }
    ::unsetenv("ZX_FAKE_CLIENT");
}

TEST_F(ClientOnDisplay, TheRealClientIsStartedOnlyOnceItsWindowIsMapped)
{
    if(!OwnNetwork::s_unavailable.empty())
        GTEST_SKIP() << "the real client needs a network namespace of its own: " << OwnNetwork::s_unavailable;
    ASSERT_TRUE(m_x.isOpen());
    // Its script ends it a while after its window is shown.
    ASSERT_NO_FATAL_FAILURE(
        install(test::readFile(ZX_CLIENT_BINARY),
                {{"init.lua", "g_window.setTitle('Installed client')\n"
                              "local function quit() g_app.exit() end\n"
                              "function g_app.onRun() g_dispatcher.scheduleEvent(quit, 10000) end\n"}}));
    Result result;
    Status error = m_engine->playGUI(result);
    ASSERT_FALSE(error) << error->text;
    EXPECT_NE(m_x.findWindow("Installed client"), 0u);
    // The client ends by itself.
    EXPECT_TRUE(eventually([this] { return m_x.findWindow("Installed client") == 0; }));
}

TEST_F(ClientOnDisplay, ARealClientThatFailsBeforeItsWindowExitedDuringStartup)
{
    if(!OwnNetwork::s_unavailable.empty())
        GTEST_SKIP() << "the real client needs a network namespace of its own: " << OwnNetwork::s_unavailable;
    ASSERT_TRUE(m_x.isOpen());
    // The client holds its lock, its script fails, and its fatal box waits for the user.
    ASSERT_NO_FATAL_FAILURE(install(test::readFile(ZX_CLIENT_BINARY), {{"init.lua", "error('broken on purpose')\n"}}));
    auto played = std::async(std::launch::async, [this] {
        Result result;
        return test::errorText(m_engine->playGUI(result));
    });
    std::uintptr_t box = 0;
    ASSERT_TRUE(eventually([&] { return (box = m_x.findWindow("FATAL ERROR")) != 0; }));
    EXPECT_EQ(played.wait_for(0s), std::future_status::timeout);
    m_x.focus(box);
    m_x.tap("Return");
    EXPECT_EQ(played.get(), "client exited during startup");
}

} // namespace
} // namespace launcher
