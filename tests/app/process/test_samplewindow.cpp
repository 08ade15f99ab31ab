#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <tests/app/process/playedsample.h>

namespace {

using namespace std::chrono_literals;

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

} // namespace

// A wrong password: the server's refusal shows in the message window, whose OK leads back to
// the login window, where the right password logs in after a round of Tab.
TEST_F(PlayedSample, ShowsARefusedLoginAndLogsInAfterIt)
{
    // The rims of the 280 x 212 login window and of the 360 x 150 message window, both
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

// Escape in the login window quits: the client ends, with nothing logged in.
TEST_F(PlayedSample, QuitsWithEscapeFromTheLoginWindow)
{
    ASSERT_TRUE(waitForPixel(372, 400, kRim)) << std::hex << m_injector.pixel(m_window, 372, 400);
    screenshot("login-before-escape");
    m_injector.tap("Escape");
    EXPECT_EQ(m_client->finish(), 0) << m_client->output();
    EXPECT_NE(m_client->output().find("login: quit"), std::string::npos) << m_client->output();
    EXPECT_EQ(m_pump->log().find("login Hero"), std::string::npos) << m_pump->log();
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
}

// The welcome shows in the console's Default tab, which is open at login: how to walk and to
// queue for the arena with Ctrl+A, and what the ZAZ Arena is. The Server Log tab holds none of
// it.
TEST_F(PlayedSample, WelcomesThePlayerInTheDefaultTab)
{
    logIn();
    for(const char* line : {SampleGame::kWelcome, SampleGame::kArenaWelcome})
        EXPECT_TRUE(m_client->waitForLine(std::string("console: ") + line)) << m_client->output();
    EXPECT_NE(std::string(SampleGame::kWelcome).find("Ctrl+A"), std::string::npos);
    EXPECT_TRUE(waitForScreen("welcome", [](const Screenshot& shot) { return consoleTextPixels(shot) > 600; }));
    clickAt(177, 606);
    EXPECT_TRUE(waitForScreen("server-log", [](const Screenshot& shot) { return consoleTextPixels(shot) == 0; }));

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
    // Its first slot, in the side panel below the buttons, shows the coins.
    const auto gold = [](long rgb) { return (rgb >> 16 & 0xff) > 200 && (rgb >> 8 & 0xff) > 150 && (rgb & 0xff) < 90; };
    EXPECT_TRUE(
        waitForScreen("backpack", [&](const Screenshot& shot) { return shot.hasColorNear(866, 442, 14, gold); }));

    // Clicks on a backpack slot and on the console's tabs leave the keyboard with the chat line.
    clickAt(866, 445);
    clickAt(177, 606);
    clickAt(62, 606);
    type("still talking");
    m_injector.tap("Return");
    EXPECT_TRUE(m_pump->waitForLine("still talking")) << m_pump->log();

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
    const std::string logged = m_client->userFile(".zorvanex/zorvanex.log");
    EXPECT_NE(logged.find("game menu: quit"), std::string::npos) << logged;
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
    EXPECT_TRUE(m_session->faults().empty()) << m_session->faults().front();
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
