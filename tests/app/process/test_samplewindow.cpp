#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <optional>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <tests/app/process/clientprocess.h>
#include <tests/net/nettestsupport.h>
#include <tests/support/tempdir.h>
#include <tests/support/xinjector.h>
#include <tools/sample/samplefonts.h>
#include <tools/sample/samplegameserver.h>
#include <tools/sample/sampleworld.h>

namespace {

using namespace std::chrono_literals;

// A binary PPM screenshot read back: 0xRRGGBB per pixel.
class Screenshot
{
public:
    explicit Screenshot(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        in >> magic >> m_width >> m_height >> maxValue;
        in.get();
        if(magic != "P6" || maxValue != 255 || m_width <= 0 || m_height <= 0)
            return;
        m_bytes.resize(size_t(m_width) * m_height * 3);
        in.read(reinterpret_cast<char*>(m_bytes.data()), std::streamsize(m_bytes.size()));
        if(!in)
            m_bytes.clear();
    }

    bool isValid() const { return !m_bytes.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    long at(int x, int y) const
    {
        const size_t i = (size_t(y) * m_width + x) * 3;
        return long(m_bytes[i]) << 16 | long(m_bytes[i + 1]) << 8 | m_bytes[i + 2];
    }
    size_t distinctColors() const
    {
        std::set<long> colors;
        for(int y = 0; y < m_height; ++y)
            for(int x = 0; x < m_width; ++x)
                colors.insert(at(x, y));
        return colors.size();
    }
    // The share of pixels that differ from the other picture of the same size.
    double changedShare(const Screenshot& other) const
    {
        size_t changed = 0;
        for(size_t i = 0; i < m_bytes.size(); i += 3)
            changed += m_bytes[i] != other.m_bytes[i] || m_bytes[i + 1] != other.m_bytes[i + 1] ||
                       m_bytes[i + 2] != other.m_bytes[i + 2];
        return double(changed) / double(m_bytes.size() / 3);
    }
    // How many pixels inside the box (half its size each way around x, y) have the colour.
    int countNear(int x, int y, int half, const std::function<bool(long)>& matches) const
    {
        int count = 0;
        for(int py = std::max(0, y - half); py <= std::min(m_height - 1, y + half); ++py)
            for(int px = std::max(0, x - half); px <= std::min(m_width - 1, x + half); ++px)
                count += matches(at(px, py));
        return count;
    }
    bool hasColorNear(int x, int y, int half, const std::function<bool(long)>& matches) const
    {
        return countNear(x, y, half, matches) > 0;
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_bytes;
};

// Polls the sample's game server on a thread of its own, as its own program's loop does, and
// keeps every line it reports.
class ServerPump
{
public:
    explicit ServerPump(SampleGameServer& server) : m_server(server), m_thread([this] { run(); }) {}
    ~ServerPump()
    {
        m_stop = true;
        m_thread.join();
    }

    // Waits until a line reported from now on contains the text; false after the timeout.
    bool waitForLine(const std::string& text, std::chrono::milliseconds timeout = 30s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for(;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for(; m_scanned < m_lines.size(); ++m_scanned)
                    if(m_lines[m_scanned].find(text) != std::string::npos) {
                        ++m_scanned;
                        return true;
                    }
            }
            if(std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
    }
    // The lines reported since the last call.
    std::vector<std::string> takeLines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> lines(m_lines.begin() + long(m_taken), m_lines.end());
        m_taken = m_scanned = m_lines.size();
        return lines;
    }
    bool sessionOver() const { return m_sessionOver; }
    std::string log() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for(const std::string& line : m_lines)
            text += line + "\n";
        return text;
    }

private:
    void run()
    {
        while(!m_stop) {
            std::vector<std::string> lines = m_server.poll();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.insert(m_lines.end(), lines.begin(), lines.end());
            }
            m_sessionOver = m_server.sessionOver();
            std::this_thread::sleep_for(10ms);
        }
    }

    SampleGameServer& m_server;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    size_t m_scanned = 0;
    size_t m_taken = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_sessionOver{false};
    std::thread m_thread;
};

// The position of the last "player at x y z" line, or nothing.
std::optional<std::array<int, 3>> lastPosition(const std::vector<std::string>& lines)
{
    for(auto line = lines.rbegin(); line != lines.rend(); ++line) {
        std::array<int, 3> at{};
        if(std::sscanf(line->c_str(), "player at %d %d %d", &at[0], &at[1], &at[2]) == 3)
            return at;
    }
    return std::nullopt;
}

size_t countOf(const std::vector<std::string>& lines, const std::string& text)
{
    size_t count = 0;
    for(const std::string& line : lines)
        count += line.find(text) != std::string::npos;
    return count;
}

// The game screen in the 1024 x 768 window the sample asks for: the map widget fills what the
// 200-pixel side panel and the 176 + 18 pixels of console and key hint leave, less a margin
// of 4, and draws its 15 x 11 tiles centred in it at the height it has.
constexpr int kMapLeft = 4, kMapTop = 4, kMapWidth = 1024 - 200 - 8, kMapHeight = 768 - 176 - 18 - 8;
constexpr int kViewCenterX = kMapLeft + (kMapWidth - 1) / 2;
constexpr int kViewCenterY = kMapTop + (kMapHeight - 1) / 2;
constexpr double kTilePixels = double(kMapHeight) / 11;
// The sample's stone panels and the gold rim of its windows.
constexpr long kStone = 0x1c1a18;
constexpr long kRim = 0xb08a40;
// The level ring's reached part and its track.
constexpr long kRingGold = 0xe0b040;
constexpr long kRingTrack = 0x403422;
// What no screen covers.
constexpr long kBackdrop = 0x0c0b0a;

// The sample as scripts/run.sh starts it: its game server on this machine, the client over a
// copy of the work directory with the world generated into it, under the test's display.
class PlayedSample : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pki.ok());
        m_server = std::make_unique<SampleGameServer>(m_pki.certFile("good"), m_pki.keyFile("good"));
        ASSERT_NE(m_server->port(), 0);
        m_pump = std::make_unique<ServerPump>(*m_server);

        std::filesystem::copy(ZX_SAMPLE_DIR, m_dir.path() / "sample", std::filesystem::copy_options::recursive);
        ASSERT_TRUE(sampleworld::write(sampleFile("world")));
        std::string fontError;
        ASSERT_TRUE(samplefonts::write(sampleFile("fonts"), fontError)) << fontError;
        // Over the one that scripts/run.sh leaves in the sample.
        std::filesystem::copy_file(m_pki.caFile(), sampleFile("transport-ca.pem"),
                                   std::filesystem::copy_options::overwrite_existing);
        m_client = std::make_unique<ClientProcess>(ClientProcess::Options{
            {"--game-port", std::to_string(m_server->port()), "--game-rsa", m_server->rsaModulus()},
            sampleFile(""),
            // Without a window manager the window never reports itself shown; the trace switch
            // keeps the frame loop drawing.
            {{"PLAYER_SUBPIXEL_TRACE", "1"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}},
            false});
        ASSERT_TRUE(m_client->waitForLine("login: window shown")) << m_client->output();
        ASSERT_TRUE(m_injector.isOpen()) << "no display";
        m_window = waitForWindow(m_injector, "Zorvanex");
        ASSERT_NE(m_window, 0u) << m_client->output();
        m_injector.focus(m_window);
    }

    std::string sampleFile(const std::string& name) const { return (m_dir.path() / "sample" / name).string(); }

    void type(const std::string& text)
    {
        for(char c : text)
            m_injector.tap(c == ' ' ? "space" : std::string(1, c));
    }
    void withKey(const std::string& modifier, const std::string& key)
    {
        m_injector.key(modifier, true);
        m_injector.tap(key);
        m_injector.key(modifier, false);
    }
    // Replaces the focused field's text and presses Enter.
    void enterInField(const std::string& text)
    {
        withKey("Control_L", "a");
        type(text);
        m_injector.tap("Return");
    }
    // Waits until the screen pixel has the colour; false after a generous deadline.
    bool waitForPixel(int x, int y, long color)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while(m_injector.pixel(m_window, x, y) != color) {
            if(std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    void clickAt(int x, int y)
    {
        m_injector.moveTo(m_window, x, y);
        std::this_thread::sleep_for(100ms);
        m_injector.click(1);
    }
    Screenshot screenshot(const std::string& name)
    {
        const std::string file = (m_dir.path() / (name + ".ppm")).string();
        EXPECT_TRUE(m_injector.screenshot(m_window, file));
        if(const char* keep = std::getenv("ZX_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(file, std::filesystem::path(keep) / (name + ".ppm"),
                                       std::filesystem::copy_options::overwrite_existing);
        return Screenshot(file);
    }
    // Takes screenshots until one shows what is looked for; false after a deadline.
    bool waitForScreen(const std::string& name, const std::function<bool(const Screenshot&)>& shows)
    {
        const auto deadline = std::chrono::steady_clock::now() + 6s;
        do {
            if(shows(screenshot(name)))
                return true;
        } while(std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // Logs in with the prefilled account: the password field has the focus.
    void logIn()
    {
        enterInField("sample");
        // A machine loaded enough may cut the first connection; a player presses OK and tries
        // once more.
        if(!m_client->waitForLine("game screen: shown for Hero", 90s) &&
           m_client->output().find("message: Connection error") != std::string::npos) {
            m_injector.tap("Return");
            std::this_thread::sleep_for(500ms);
            enterInField("sample");
            ASSERT_TRUE(m_client->waitForLine("game screen: shown for Hero")) << m_client->output();
        }
        ASSERT_NE(m_client->output().find("game screen: shown for Hero"), std::string::npos) << m_client->output();
        // The side panel's stone drawn shows that frames of the game screen reach the display.
        ASSERT_TRUE(waitForPixel(1010, 700, kStone)) << std::hex << m_injector.pixel(m_window, 1010, 700);
        // The player's walk timer runs from its arrival; a key before it allows a step is lost.
        std::this_thread::sleep_for(1500ms);
    }

    nettest::TestPki m_pki;
    test::TempDir m_dir;
    std::unique_ptr<SampleGameServer> m_server;
    std::unique_ptr<ServerPump> m_pump;
    std::unique_ptr<ClientProcess> m_client;
    XInjector m_injector;
    std::uintptr_t m_window = 0;
};

} // namespace

// A wrong password: the server's refusal shows in the message window, whose OK leads back to
// the login window, where the right password logs in after a round of Tab.
TEST_F(PlayedSample, ShowsARefusedLoginAndLogsInAfterIt)
{
    // The rims of the 280 x 236 login window and of the 360 x 150 message window, both
    // centred in the window.
    ASSERT_TRUE(waitForPixel(372, 400, kRim)) << std::hex << m_injector.pixel(m_window, 372, 400);
    screenshot("login");
    enterInField("wrong");
    ASSERT_TRUE(m_client->waitForLine(std::string("message: Login failed: ") + SampleGameServer::kWrongLogin))
        << m_client->output();
    EXPECT_TRUE(waitForPixel(332, 380, kRim)) << std::hex << m_injector.pixel(m_window, 332, 380);
    EXPECT_TRUE(m_pump->waitForLine("login refused")) << m_pump->log();
    screenshot("refused");
    m_injector.tap("Return");
    // Tab goes on to the character field and Shift+Tab back to the password.
    m_injector.tap("Tab");
    withKey("Shift_L", "Tab");
    logIn();
    m_client->sendSignal(SIGTERM);
    EXPECT_EQ(m_client->finish(), 0) << m_client->output();
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
}

// The player's way through the sample: the window's title, the login typed into the login
// window, walking by a held key, turning, a click on the map, a
// chat line, the backpack, and Escape then Quit ending the client and the session with no
// error on the way.
TEST_F(PlayedSample, IsPlayedFromTheLoginWindowToQuit)
{
    EXPECT_EQ(m_injector.windowName(m_window), "Zorvanex");

    logIn();
    screenshot("game");

    // Held for 2 s from the first step, however long a loaded machine takes to start it.
    m_pump->takeLines();
    m_injector.key("Up", true);
    EXPECT_TRUE(m_pump->waitForLine("player at ")) << m_pump->log();
    std::this_thread::sleep_for(2s);
    m_injector.key("Up", false);
    std::this_thread::sleep_for(500ms);
    const std::vector<std::string> held = m_pump->takeLines();
    EXPECT_GT(countOf(held, "player at "), 1u) << m_pump->log();

    withKey("Control_L", "Up");
    EXPECT_TRUE(m_pump->waitForLine("player turned north")) << m_pump->log();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(countOf(m_pump->takeLines(), "player at "), 0u) << m_pump->log();

    // Two tiles east of the player, who stands at the view's centre.
    const std::optional<std::array<int, 3>> from = lastPosition(held);
    ASSERT_TRUE(from.has_value()) << m_pump->log();
    clickAt(kViewCenterX + int(2 * kTilePixels), kViewCenterY);
    const std::string there = "player at " + std::to_string((*from)[0] + 2) + " " + std::to_string((*from)[1]) + " " +
                              std::to_string((*from)[2]);
    EXPECT_TRUE(m_pump->waitForLine(there)) << there << "\n" << m_pump->log();

    // What the player says also shows above the hero, in the speech colour.
    const auto speechColored = [](long rgb) {
        return (rgb >> 16 & 0xff) > 200 && (rgb >> 8 & 0xff) > 200 && (rgb & 0xff) < 60;
    };
    const auto aboveHero = [&](const Screenshot& shot) {
        return shot.countNear(kViewCenterX, kViewCenterY - int(1.5 * kTilePixels), int(kTilePixels), speechColored);
    };
    const int speechBefore = aboveHero(screenshot("before-talk"));
    // Long enough for its bubble to stay some seconds (60 ms a letter) while frames come slowly.
    const std::string said = "hello there what a fine day to walk about the village and look at the pond and the "
                             "fields and the houses and the trees";
    type(said);
    m_injector.tap("Return");
    EXPECT_TRUE(m_client->waitForLine("console: Hero says: " + said)) << m_client->output();
    EXPECT_TRUE(waitForScreen("talk", [&](const Screenshot& shot) { return aboveHero(shot) > speechBefore + 20; }));
    EXPECT_TRUE(m_pump->waitForLine(said)) << m_pump->log();
    // An empty line sends nothing.
    m_injector.tap("Return");

    withKey("Control_L", "b");
    EXPECT_TRUE(m_pump->waitForLine("backpack opened as container")) << m_pump->log();
    ASSERT_TRUE(m_client->waitForLine("backpack: opened")) << m_client->output();
    int shown = 0;
    const std::string& output = m_client->output();
    const size_t opened = output.find(" with ", output.rfind("backpack: opened"));
    ASSERT_NE(opened, std::string::npos) << output;
    EXPECT_EQ(std::sscanf(output.c_str() + opened, " with %d items", &shown), 1) << output;
    EXPECT_GT(shown, 0) << output;
    std::this_thread::sleep_for(500ms);
    screenshot("backpack");

    // The menu's Logout and Quit buttons, in the 200 x 122 menu at the window's centre.
    m_injector.tap("Escape");
    std::this_thread::sleep_for(500ms);
    screenshot("menu");
    clickAt(512, 365);
    ASSERT_TRUE(m_client->waitForLine("login: logged out")) << m_client->output();
    EXPECT_TRUE(m_pump->waitForLine("logout")) << m_pump->log();
    // The login window over a clean window, not over the last game frame; the server takes
    // the next login.
    EXPECT_TRUE(waitForPixel(372, 400, kRim)) << std::hex << m_injector.pixel(m_window, 372, 400);
    EXPECT_TRUE(waitForPixel(100, 100, kBackdrop)) << std::hex << m_injector.pixel(m_window, 100, 100);
    screenshot("logged-out");
    logIn();

    m_injector.tap("Escape");
    std::this_thread::sleep_for(500ms);
    clickAt(512, 397);
    EXPECT_EQ(m_client->finish(), 0) << m_client->output();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while(!m_pump->sessionOver() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(m_pump->sessionOver()) << m_pump->log();
    EXPECT_NE(m_pump->log().find("logout"), std::string::npos) << m_pump->log();
    // The log file in the user's data folder holds what standard output showed.
    const std::string logged = m_client->home().read(".zorvanex/zorvanex.log");
    EXPECT_NE(logged.find("game menu: quit"), std::string::npos) << logged;
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
    EXPECT_TRUE(m_server->faults().empty()) << m_server->faults().front();
}

// What a player sees after the login: a world of many colours, the hero in the outfit's
// colours at the view's centre with the name above, and six steps that scroll the world.
TEST_F(PlayedSample, ShowsTheHeroInTheWorldAndScrollsItWithSixSteps)
{
    logIn();
    const Screenshot before = screenshot("world");
    ASSERT_TRUE(before.isValid());
    EXPECT_GE(before.distinctColors(), 150u);
    // The legs take the hero's legs colour over the look's shading: red well above green
    // above blue, unlike anything green or grey of the ground.
    const auto legsColored = [](long rgb) {
        const int r = int(rgb >> 16 & 0xff), g = int(rgb >> 8 & 0xff), b = int(rgb & 0xff);
        return r > 60 && r * 10 > g * 14 && g * 10 > b * 12;
    };
    EXPECT_TRUE(before.hasColorNear(kViewCenterX, kViewCenterY, int(kTilePixels / 2), legsColored));
    // The name, in the information colour of a healthy creature, stands above the health bar.
    const auto nameColored = [](long rgb) { return (rgb >> 8 & 0xff) > 150 && (rgb >> 16 & 0xff) < 60; };
    EXPECT_TRUE(before.hasColorNear(kViewCenterX, kViewCenterY - int(kTilePixels), int(kTilePixels / 2), nameColored));
    // The level ring around (850, 240) in the side panel, 40 % of the level reached: gold up
    // to past the right, the dim track on the left.
    EXPECT_EQ(before.at(859, 230), kRingGold) << std::hex << before.at(859, 230);
    EXPECT_EQ(before.at(836, 240), kRingTrack) << std::hex << before.at(836, 240);

    m_pump->takeLines();
    // A press before the last step has ended is lost, so it is pressed again.
    for(int step = 0; step < 6; ++step) {
        bool stepped = false;
        for(int attempt = 0; attempt < 6 && !stepped; ++attempt) {
            m_injector.tap("Right");
            stepped = m_pump->waitForLine("player at ", 1500ms);
        }
        ASSERT_TRUE(stepped) << m_pump->log();
    }
    std::this_thread::sleep_for(500ms);
    const Screenshot after = screenshot("walked");
    ASSERT_TRUE(after.isValid());
    EXPECT_GE(after.changedShare(before), 0.02);

    m_client->sendSignal(SIGTERM);
    EXPECT_EQ(m_client->finish(), 0) << m_client->output();
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
}

// The side panel's arena entry: Ctrl+A asks the server for the queue, whose answer the arena
// shows over the game screen.
TEST_F(PlayedSample, QueuesForTheArenaFromTheGameScreen)
{
    logIn();
    withKey("Control_L", "a");
    EXPECT_TRUE(m_pump->waitForLine("arena queued")) << m_pump->log() << m_client->output();
    std::this_thread::sleep_for(1s);
    screenshot("arena");
    m_client->sendSignal(SIGTERM);
    EXPECT_EQ(m_client->finish(), 0) << m_client->output();
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
}
