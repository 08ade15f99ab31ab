#include <launcher/artwork.h>
#include <launcher/backdrop.h>
#include <launcher/launcherwindow.h>
#include <launcher/windowlayout.h>

#include <tests/launcher/backgroundprogram.h>
#include <tests/launcher/releaseserverfixture.h>
#include <tests/support/eventually.h>
#include <tests/support/ownnetwork.h>
#include <tests/support/posixonly.h>
#include <tests/support/testsystem.h>
#include <tests/support/userinjector.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <thread>

namespace launcher {
namespace {

using namespace std::chrono_literals;
using test::readFile;
namespace fs = std::filesystem;

// The real clients these tests start take the user's one client lock: with locks of the test
// process's own, no other client's lock is met.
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

// A window's picture from the injector's screenshot: 0xRRGGBB per pixel, rows from the top.
struct Screenshot
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Screenshot capture(UserInjector& x, std::uintptr_t window)
{
    Screenshot shot;
    const std::string file =
        std::string(ZX_TEST_BINARY_DIR) + "/launcher-text-" + std::to_string(test::processId()) + ".ppm";
    if(!x.screenshot(window, file))
        return shot;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> shot.width >> shot.height >> maximum;
    in.get();
    std::string bytes(static_cast<size_t>(shot.width) * shot.height * 3, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const bool read = magic == "P6" && in;
    // Windows removes no file that is still open.
    in.close();
    fs::remove(file);
    if(!read)
        return Screenshot{};
    for(size_t i = 0; i + 2 < bytes.size(); i += 3)
        shot.pixels.push_back(static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) << 16) |
                              static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1]) << 8) |
                              static_cast<unsigned char>(bytes[i + 2]));
    return shot;
}

// The launcher program in window mode against the fake server, on the test's display.
class LauncherOnDisplay : public test::ReleaseServerTest
{
protected:
    void start(const std::string& flag = std::string())
    {
        m_environment.set("ZX_TEST_TRUST_KEY", m_generator.publicKeyHex());
        m_environment.set("ZX_TEST_UPDATE_BASE", m_server.origin() + "/updates/");
        std::vector<std::string> arguments{"--root=" + m_root.path().string()};
        if(!flag.empty())
            arguments.push_back(flag);
        m_program = std::make_unique<test::BackgroundProgram>(ZX_LAUNCHER_PROGRAM, arguments);
        ASSERT_TRUE(m_program->started());
        ASSERT_TRUE(m_x.isOpen());
        ASSERT_TRUE(eventually([this] { return (m_window = m_x.findWindow("Zorvanex Launcher")) != 0; }));
    }

    // The exit code once the program has ended within the time, else -1.
    int exitCode(std::chrono::milliseconds time = 2min) { return m_program->waitFor(time).value_or(-1); }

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

    UserInjector m_x;
    std::uintptr_t m_window = 0;
    std::unique_ptr<test::BackgroundProgram> m_program;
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
    // The install writes and flushes every file: slow on a machine busy with the rest of the run.
    ASSERT_TRUE(eventually([this] { return statusPhase() == "ready"; }, 240s))
        << readFile(m_root / "launcher-status.json")
        << "\nrequests since the click: " << m_server.totalRequests() - objects;
    EXPECT_GT(m_server.totalRequests(), objects);
    EXPECT_TRUE(fs::exists(m_root / "current.json"));
    auto report = nlohmann::json::parse(readFile(m_root / "launcher-status.json"));
    EXPECT_EQ(report["installedVersion"], "1.3.0");

    click(s_closeX, s_closeY);
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(LauncherOnDisplay, TextIsAntiAliasedInItsBoxesAtItsSizes)
{
    publish("1.3.0", 20);
    start();
    ASSERT_TRUE(eventually([this] { return statusPhase() == "install"; }));
    ASSERT_TRUE(eventually([this] { return m_x.pixel(m_window, 304, 360) == 0x6832A4; }));
    Screenshot shot = capture(m_x, m_window);
    ASSERT_EQ(shot.width, 900);
    ASSERT_EQ(shot.height, 580);

    // The header's letter-spaced name on its plain band: a bitmap font gives two shades only.
    std::set<uint32_t> shades;
    for(int y = 1; y < 44; ++y)
        for(int x = 24; x < 304; ++x)
            shades.insert(shot.at(x, y));
    EXPECT_GT(shades.size(), 2u);
    for(int y = 1; y < 44; ++y)
        for(int x = 304; x < 418; ++x)
            ASSERT_EQ(shot.at(x, y), 0x0D0A15u) << "ink outside the header name's box at " << x << "," << y;

    // The large title over the backdrop: its ink, full and partial, lies inside its box, and
    // its capitals stand about three quarters of the 76-pixel face high.
    auto artwork = decodeArtwork(builtInArtwork());
    ASSERT_TRUE(artwork);
    Picture backdrop = makeBackdrop(*artwork, 900, 580);
    auto ink = [&](int x, int y) {
        const uint8_t* p = &backdrop.pixels[(static_cast<size_t>(y) * 900 + x) * 4];
        return shot.at(x, y) != static_cast<uint32_t>((p[2] << 16) | (p[1] << 8) | p[0]);
    };
    int full = 0, partial = 0, top = 580, bottom = 0;
    for(int y = 146; y < 238; ++y)
        for(int x = 60; x < 840; ++x) {
            if(!ink(x, y))
                continue;
            shot.at(x, y) == 0xF4E3BD ? ++full : ++partial;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0);
    EXPECT_GE(bottom - top + 1, 45);
    EXPECT_LE(bottom - top + 1, 70);
    for(int x = 60; x < 840; x += 3)
        EXPECT_FALSE(ink(x, 239) || ink(x, 145)) << "ink outside the title's box at " << x;
    click(s_closeX, s_closeY);
    EXPECT_EQ(exitCode(), 0);
}

// The whole way of a player: INSTALL, then PLAY; the installed client's window comes up, the
// launcher's closes, and the client ends by itself a while later.
TEST_F(LauncherOnDisplay, InstallThenPlayBringsUpTheInstalledClientsWindow)
{
    if(!OwnNetwork::s_unavailable.empty())
        GTEST_SKIP() << "the real client needs a network namespace of its own: " << OwnNetwork::s_unavailable;
    tools::ReleaseGenerator::publish(
        m_server,
        m_generator.make("1.3.0", 20, test::readFile(ZX_CLIENT_BINARY),
                         {{"init.lua", "g_window.setTitle('Installed client')\n"
                                       "local function quit() g_app.exit() end\n"
                                       "function g_app.onRun() g_dispatcher.scheduleEvent(quit, 10000) end\n"}}));
    start();
    const auto enabled = [this] { return m_x.pixel(m_window, 304, 360) == 0x6832A4; };
    ASSERT_TRUE(eventually([this] { return statusPhase() == "install"; }));
    ASSERT_TRUE(eventually(enabled));
    click(s_primaryX, s_primaryY);
    // The real client is large, and the fake server in this process slow to send it on a busy
    // machine.
    ASSERT_TRUE(eventually([this] { return statusPhase() == "ready"; }, 240s));
    ASSERT_TRUE(eventually(enabled));
    click(s_primaryX, s_primaryY);
    EXPECT_TRUE(eventually([this] { return m_x.findWindow("Installed client") != 0; }, 60s));
    EXPECT_EQ(exitCode(60s), 0);
    EXPECT_TRUE(eventually([this] { return m_x.findWindow("Installed client") == 0; }, 60s));
}

// The system's backend, except that its window cannot be made.
class WindowlessBackend final : public WindowBackend
{
public:
    Status createWindow(const std::string&, int, int, WindowEvents&) override { return fail("refused"); }
    Status createButton(int, const std::string&) override { return fail("refused"); }
    int windowDpi() override { return 0; }
    Rect workArea() override { return Rect{}; }
    void setWindowPos(const Rect&) override {}
    void moveButton(int, const Rect&) override {}
    void setText(int, const std::string&) override {}
    void enable(int, bool) override {}
    void hide(int) override {}
    void show() override {}
    void invalidate(int) override {}
    FontHandle createFont(const std::string&, int, int) override { return 0; }
    void deleteFont(FontHandle) override {}
    void minimize() override {}
    void destroy() override {}
    void openURL(const std::string&) override {}
    void messageBox(const std::string& text) override { m_system->messageBox(text); }
    void post() override {}
    void run() override {}

private:
    std::unique_ptr<WindowBackend> m_system = makeWindowBackend();
};

TEST(LauncherDialog, AWindowThatCannotOpenShowsADialogThatEnterCloses)
{
    UserInjector x;
    ASSERT_TRUE(x.isOpen());
    WindowlessBackend backend;
    ::testing::internal::CaptureStderr();
    auto shown = std::async(std::launch::async, [&backend] { runWindow(nullptr, std::nullopt, {}, backend); });
    std::uintptr_t dialog = 0;
    ASSERT_TRUE(eventually([&] { return (dialog = x.findWindow("Zorvanex Launcher")) != 0; }));
    // Our X dialog takes the keyboard once it is mapped; its text is painted on white. (On
    // Windows the box is the system's own.)
    if(!::test::onWindows())
        ASSERT_TRUE(eventually([&] { return x.pixel(dialog, 2, 2) == 0xFFFFFF; }));
    EXPECT_EQ(shown.wait_for(200ms), std::future_status::timeout);
    x.focus(dialog);
    x.tap("Return");
    EXPECT_EQ(shown.wait_for(2min), std::future_status::ready);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("The launcher window could not be opened."),
              std::string::npos);
    EXPECT_TRUE(eventually([&] { return x.findWindow("Zorvanex Launcher") == 0; }));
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
    EXPECT_TRUE(eventually([this] { return m_x.pixel(m_window, 850, 8) == 0xD9BBF6; }));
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
    // The real client takes the client's own lock, which the next real client must find free.
    ~ClientOnDisplay() override
    {
        platform::closeLock(m_engine->installationLock);
        test::waitUntilNobodyHolds("");
    }

    UserInjector m_x;
};

TEST_F(ClientOnDisplay, AClientWithoutAWindowNeverCountsAsStarted)
{
    ZX_POSIX_ONLY("the fake client shows no window on Linux alone; on Windows it is ready by its window");
    ASSERT_TRUE(m_x.isOpen());
    ASSERT_NO_FATAL_FAILURE(install(test::fakeClientBytes()));
    // The fake client takes the lock and maps no window, then exits at once or a little later.
    for(const char* behaviour : {"run:0", "run:1500"}) {
        m_environment.set("ZX_FAKE_CLIENT", behaviour);
        Result result;
        EXPECT_EQ(test::errorText(m_engine->playGUI(result)), "client exited during startup") << behaviour;
    }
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
