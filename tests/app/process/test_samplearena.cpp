#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <string>
#include <thread>

#include <tests/app/process/playedsample.h>

namespace {

using namespace std::chrono_literals;

// Where the arena puts its ready check outside a match: centred on the map widget and, as the
// map of the 1024 x 768 window leaves no room above the player at its centre, below them, by
// the size of the map's 15 x 11 tiles. ACCEPT is the left of its two buttons.
constexpr int kDialogLeft = kMapLeft + (kMapWidth - 432) / 2;
constexpr int kDialogTile = kMapWidth / 15 < kMapHeight / 11 ? kMapWidth / 15 : kMapHeight / 11;
constexpr int kDialogTop = kMapTop + kMapHeight / 2 + 2 * kDialogTile / 3 + 8;
constexpr int kAcceptX = kDialogLeft + 56 + 75, kAcceptY = kDialogTop + 223 - 55 + 18;
// Inside ACCEPT, left of its label.
constexpr int kAcceptEdgeX = kDialogLeft + 56 + 14, kAcceptEdgeY = kAcceptY;
// The sample's picture of the arena's primary button.
constexpr long kPrimaryButton = 0x7c5cb6;

// The teal armour of the arena's fighters, in its light and shade: green and blue alike and
// well above red, unlike the village's water or anything of the arena's floor.
bool fighterColored(long rgb)
{
    const int r = int(rgb >> 16 & 0xff), g = int(rgb >> 8 & 0xff), b = int(rgb & 0xff);
    return g >= r + 45 && b >= r + 45 && std::abs(g - b) <= 40;
}

} // namespace

// Ctrl+A queues for the arena, also from the chat line: the queue panel searches over the game
// screen, the ready check comes up and stays when the arena is asked for again, ACCEPT starts
// the countdown on an arena map the sample draws, a shot in the fight wins it and the result
// banner shows over the game screen again, where the player walks on and may queue once more.
TEST_F(PlayedSample, PlaysAnArenaMatchFromTheQueueToItsResult)
{
    logIn();
    // A click on the console's tab leaves the keyboard with the chat line, whose text stays
    // while Ctrl+A queues.
    clickAt(62, 606);
    type("hi");
    withKey("Control_L", "a");
    ASSERT_TRUE(m_pump->waitForLine("arena queued")) << m_pump->log() << m_client->output();
    std::this_thread::sleep_for(1s);
    screenshot("arena-queue");

    // The server finds the opponent a few seconds later. The match's fighters are not in the
    // village meanwhile: nothing on the map has their colours.
    ASSERT_TRUE(waitForPixel(kAcceptEdgeX, kAcceptEdgeY, kPrimaryButton))
        << std::hex << m_injector.pixel(m_window, kAcceptEdgeX, kAcceptEdgeY) << m_client->output();
    const Screenshot ready = screenshot("arena-ready");
    EXPECT_EQ(ready.countNear(kMapLeft + kMapWidth / 2, kMapTop + kMapHeight / 2, kMapHeight / 2, fighterColored), 0);
    // Asked for once more, the arena keeps the open ready check.
    withKey("Control_L", "a");
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(m_injector.pixel(m_window, kAcceptEdgeX, kAcceptEdgeY), kPrimaryButton) << m_pump->log();
    clickAt(kAcceptX, kAcceptY);
    ASSERT_TRUE(m_pump->waitForLine("arena countdown")) << m_pump->log() << m_client->output();
    ASSERT_TRUE(m_client->waitForLine("arena: match view")) << m_client->output();
    ASSERT_TRUE(m_pump->waitForLine("arena fight")) << m_pump->log() << m_client->output();
    // The arena draws the whole window now: the side panel has stepped aside.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while(m_injector.pixel(m_window, 1010, 700) == kStone && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(m_injector.pixel(m_window, 1010, 700), kStone);
    // Its floor, walls and panels show: the interface drawn over them covers nothing.
    EXPECT_TRUE(waitForScreen("arena-match", [](const Screenshot& shot) { return shot.distinctColors() > 100; }));
    // Each fighter is one figure: their armour makes two regions of the picture, and no
    // pieces lie apart from them.
    EXPECT_TRUE(waitForScreen("arena-fighters", [](const Screenshot& shot) {
        const std::vector<int> regions = shot.regionSizes(0, 0, shot.width() - 1, shot.height() - 1, fighterColored);
        return regions.size() == 2 && regions[1] > 300;
    }));

    // A shot at the opponent, right of the player in the middle of the arena's picture; a
    // click before the first snapshot of the fight has come is not a shot yet.
    bool over = false;
    for(int attempt = 0; attempt < 10 && !over; ++attempt) {
        clickAt(700, 384);
        over = m_pump->waitForLine("arena over", 2s);
    }
    ASSERT_TRUE(over) << m_pump->log() << m_client->output();
    ASSERT_TRUE(m_client->waitForLine("arena: game view")) << m_client->output();
    std::this_thread::sleep_for(500ms);
    screenshot("arena-result");
    // Back in the village: the game screen again, and the server's walk answers the keys.
    EXPECT_TRUE(waitForPixel(1010, 700, kStone)) << std::hex << m_injector.pixel(m_window, 1010, 700);
    m_pump->takeLines();
    bool stepped = false;
    for(int attempt = 0; attempt < 6 && !stepped; ++attempt) {
        m_injector.tap("Down");
        stepped = m_pump->waitForLine("player at ", 1500ms);
    }
    EXPECT_TRUE(stepped) << m_pump->log();
    std::this_thread::sleep_for(1s);
    screenshot("arena-back");

    // Another match can be asked for: the next ready check comes up.
    withKey("Control_L", "a");
    EXPECT_TRUE(m_pump->waitForLine("arena queued")) << m_pump->log();
    EXPECT_TRUE(waitForPixel(kAcceptEdgeX, kAcceptEdgeY, kPrimaryButton))
        << std::hex << m_injector.pixel(m_window, kAcceptEdgeX, kAcceptEdgeY) << m_client->output();

    m_client->sendSignal(SIGTERM);
    EXPECT_EQ(m_client->finish(), 0) << m_client->output();
    EXPECT_EQ(m_client->output().find("rejected arena frame"), std::string::npos) << m_client->output();
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
    EXPECT_TRUE(m_session->faults().empty()) << m_session->faults().front();
}

// A ready check left unanswered stays up for the time the server gives it (10 s) and then
// closes; the arena can be asked for again afterwards, and its next ready check comes up.
TEST_F(PlayedSample, KeepsAnUnansweredReadyCheckUntilItRunsOut)
{
    logIn();
    withKey("Control_L", "a");
    ASSERT_TRUE(m_pump->waitForLine("arena queued")) << m_pump->log() << m_client->output();
    ASSERT_TRUE(waitForPixel(kAcceptEdgeX, kAcceptEdgeY, kPrimaryButton)) << m_client->output();
    const auto shown = std::chrono::steady_clock::now();
    const auto deadline = shown + 60s;
    while(m_injector.pixel(m_window, kAcceptEdgeX, kAcceptEdgeY) == kPrimaryButton &&
          std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_LT(closed, deadline) << "the ready check never closed";
    // Seen late on a loaded machine, it still stood for most of its time.
    EXPECT_GE(closed - shown, 7s);
    std::this_thread::sleep_for(500ms);
    screenshot("ready-check-ran-out");

    withKey("Control_L", "a");
    EXPECT_TRUE(waitForPixel(kAcceptEdgeX, kAcceptEdgeY, kPrimaryButton)) << m_pump->log() << m_client->output();

    m_client->sendSignal(SIGTERM);
    EXPECT_EQ(m_client->finish(), 0) << m_client->output();
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
}
