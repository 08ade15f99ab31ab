#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// DECLINE, right of ACCEPT.
constexpr int kDeclineX = kDialogLeft + 226 + 75, kDeclineY = kAcceptY;

int red(long rgb)
{
    return int(rgb >> 16 & 0xff);
}
int green(long rgb)
{
    return int(rgb >> 8 & 0xff);
}
int blue(long rgb)
{
    return int(rgb & 0xff);
}

// The teal armour of the arena's fighters, in its light and shade: green and blue alike and
// well above red, unlike the village's water or anything of the arena's floor.
bool fighterColored(long rgb)
{
    return green(rgb) >= red(rgb) + 45 && blue(rgb) >= red(rgb) + 45 && std::abs(green(rgb) - blue(rgb)) <= 40;
}

// The crimson armour the sample's opponent wears: red well above green and blue, which are
// alike, unlike the shot's ember or the gold of the fighters' belts.
bool opponentColored(long rgb)
{
    return red(rgb) >= green(rgb) + 60 && red(rgb) >= blue(rgb) + 50 && std::abs(green(rgb) - blue(rgb)) <= 30;
}

// The shot's ember: red above green above blue by a wide step each.
bool shotColored(long rgb)
{
    return red(rgb) >= green(rgb) + 50 && green(rgb) >= blue(rgb) + 50;
}

// The gold of the result banner's title.
bool victoryColored(long rgb)
{
    return red(rgb) >= 0xe0 && green(rgb) >= 0xb0 && green(rgb) <= 0xe0 && blue(rgb) >= 0x50 && blue(rgb) <= 0x90;
}

// Each fighter is one figure, the player in the arena's teal and the opponent, on their right,
// in the crimson the server dresses them in: one region of each armour, and no pieces lie
// apart. (The floor's cracks hold specks of the crimson.)
bool showsTheFighters(const Screenshot& shot)
{
    const std::vector<int> teal = shot.regionSizes(0, 0, shot.width() - 1, shot.height() - 1, fighterColored);
    const std::vector<int> crimson = shot.regionSizes(600, 284, 860, 484, opponentColored);
    return teal.size() == 1 && teal[0] > 300 && crimson.size() == 1 && crimson[0] > 300;
}

// The light gold of the countdown's figures and of the fight's title.
bool countColored(long rgb)
{
    return std::abs(red(rgb) - 240) <= 12 && std::abs(green(rgb) - 214) <= 12 && std::abs(blue(rgb) - 150) <= 12;
}

// A figure of the countdown, over the arena's picture above the player: one narrow figure, where
// the fight's title that follows it is as wide as four.
bool showsACount(const Screenshot& shot)
{
    return shot.countIn(480, 150, 545, 235, countColored) > 100 &&
           shot.countIn(380, 150, 470, 235, countColored) == 0 && shot.countIn(555, 150, 645, 235, countColored) == 0;
}

// Where the shot flies in the arena's picture: from the player at its centre to the opponent
// on their right.
int shotPixels(const Screenshot& shot)
{
    return shot.countNear(700, 384, 200, shotColored);
}

using Points = std::vector<std::pair<int, int>>;

// The pixels inside the box that show a name in the pure green of a healthy creature's name
// (however the light dims it), where no edge of a letter blends into what lies below.
Points namePixels(const Screenshot& shot, int left, int top, int right, int bottom)
{
    Points points;
    for(int y = top; y <= bottom; ++y)
        for(int x = left; x <= right; ++x) {
            const long rgb = shot.at(x, y);
            if(red(rgb) == 0 && blue(rgb) == 0 && green(rgb) >= 0x60)
                points.push_back({x, y});
        }
    return points;
}

// Whether every pixel of the name as seen elsewhere is found, at one place, among the name
// pixels inside the box: the same name, drawn in the same font.
bool showsName(const Points& name, const Screenshot& shot, int left, int top, int right, int bottom)
{
    if(name.empty())
        return false;
    const Points found = namePixels(shot, left, top, right, bottom);
    const std::set<std::pair<int, int>> there(found.begin(), found.end());
    for(const auto& [x0, y0] : found)
        if(std::all_of(name.begin(), name.end(), [&, x0 = x0, y0 = y0](const std::pair<int, int>& p) {
               return there.count({x0 + p.first - name.front().first, y0 + p.second - name.front().second}) != 0;
           }))
            return true;
    return false;
}

} // namespace

// Ctrl+A queues for the arena, also from the chat line: the queue panel searches over the game
// screen, the ready check comes up and stays when the arena is asked for again, ACCEPT starts
// the countdown on an arena map the sample draws, where the player fights under their own
// name against an opponent in armour of another colour; the first shot is seen flying at the
// opponent, hits and wins, and the result banner shows over the game screen again, where the
// player walks on and may queue once more.
TEST_F(PlayedSample, PlaysAnArenaMatchFromTheQueueToItsResult)
{
    logIn();
    // The player's name over the hero in the village, in the middle of the map.
    const Points heroName =
        namePixels(screenshot("village"), kViewCenterX - 40, kViewCenterY - 66, kViewCenterX + 30, kViewCenterY - 45);
    EXPECT_GE(heroName.size(), 30u);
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
    // The opponent wears their crimson while the count runs, beside the player in teal.
    EXPECT_TRUE(waitForScreen("arena-countdown",
                              [](const Screenshot& shot) { return showsACount(shot) && showsTheFighters(shot); }));
    ASSERT_TRUE(m_pump->waitForLine("arena fight")) << m_pump->log() << m_client->output();
    // The arena draws the whole window now: the side panel has stepped aside.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while(m_injector.pixel(m_window, 1010, 700) == kStone && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(m_injector.pixel(m_window, 1010, 700), kStone);
    // Its floor, walls and panels show: the interface drawn over them covers nothing.
    EXPECT_TRUE(waitForScreen("arena-match", [](const Screenshot& shot) { return shot.distinctColors() > 100; }));
    EXPECT_TRUE(waitForScreen("arena-fighters", showsTheFighters));
    // The player's figure, in the middle of the arena's picture, bears the player's own name,
    // and the opponent's figure on their right another.
    const Screenshot aim = screenshot("arena-aim");
    EXPECT_TRUE(showsName(heroName, aim, 430, 300, 570, 360));
    EXPECT_FALSE(showsName(heroName, aim, 680, 300, 820, 360));
    const int shotBefore = shotPixels(aim);

    // A shot at the opponent, right of the player in the middle of the arena's picture; a
    // click before the first snapshot of the fight has come is not a shot yet.
    bool fired = false;
    for(int attempt = 0; attempt < 10 && !fired; ++attempt) {
        clickAt(700, 384);
        fired = m_pump->waitForLine("arena shot", 2s);
    }
    ASSERT_TRUE(fired) << m_pump->log() << m_client->output();
    // It flies for a second on its way to the opponent, then hits; the result comes after.
    EXPECT_TRUE(
        waitForScreen("arena-shot", [&](const Screenshot& shot) { return shotPixels(shot) > shotBefore + 20; }));
    ASSERT_TRUE(m_pump->waitForLine("arena hit")) << m_pump->log();
    ASSERT_TRUE(m_pump->waitForLine("arena over")) << m_pump->log() << m_client->output();
    ASSERT_TRUE(m_client->waitForLine("arena: game view")) << m_client->output();
    // The result banner over the game screen: its VICTORY in gold.
    EXPECT_TRUE(waitForScreen(
        "arena-result", [](const Screenshot& shot) { return shot.countIn(332, 90, 492, 170, victoryColored) > 300; }));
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

// A ready check left unanswered stays up for the time the server gives it (30 s, enough to read
// it) and then closes; the arena can be asked for again afterwards, and its next ready check
// comes up.
TEST_F(PlayedSample, KeepsAnUnansweredReadyCheckUntilItRunsOut)
{
    logIn();
    const int linesBefore = consoleTextPixels(screenshot("before-queue"));
    withKey("Control_L", "a");
    ASSERT_TRUE(m_pump->waitForLine("arena queued")) << m_pump->log() << m_client->output();
    ASSERT_TRUE(waitForPixel(kAcceptEdgeX, kAcceptEdgeY, kPrimaryButton)) << m_client->output();
    const auto shown = std::chrono::steady_clock::now();
    const auto deadline = shown + 90s;
    while(m_injector.pixel(m_window, kAcceptEdgeX, kAcceptEdgeY) == kPrimaryButton &&
          std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_LT(closed, deadline) << "the ready check never closed";
    // Seen late on a loaded machine, it still stood for most of its time.
    EXPECT_GE(closed - shown, 25s);
    // The console's Default tab says so, in a line of the server's text colour.
    EXPECT_TRUE(m_pump->waitForLine("arena ready check ran out")) << m_pump->log();
    EXPECT_TRUE(m_client->waitForLine(std::string("console: ") + SampleArena::kRanOut)) << m_client->output();
    EXPECT_TRUE(waitForScreen("ready-check-ran-out",
                              [&](const Screenshot& shot) { return consoleTextPixels(shot) > linesBefore; }));

    withKey("Control_L", "a");
    EXPECT_TRUE(waitForPixel(kAcceptEdgeX, kAcceptEdgeY, kPrimaryButton)) << m_pump->log() << m_client->output();

    m_client->sendSignal(SIGTERM);
    EXPECT_EQ(m_client->finish(), 0) << m_client->output();
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
}

// Decline closes the ready check, and the console's Default tab says that the player left the
// queue; the arena can be asked for again.
TEST_F(PlayedSample, TellsADeclinedReadyCheckInTheConsole)
{
    logIn();
    const int linesBefore = consoleTextPixels(screenshot("before-queue"));
    withKey("Control_L", "a");
    ASSERT_TRUE(waitForPixel(kAcceptEdgeX, kAcceptEdgeY, kPrimaryButton)) << m_client->output();
    screenshot("ready-check");
    clickAt(kDeclineX, kDeclineY);
    EXPECT_TRUE(m_pump->waitForLine("arena declined")) << m_pump->log() << m_client->output();
    EXPECT_TRUE(m_client->waitForLine(std::string("console: ") + SampleArena::kDeclined)) << m_client->output();
    EXPECT_TRUE(waitForScreen("declined", [&](const Screenshot& shot) {
        return shot.at(kAcceptEdgeX, kAcceptEdgeY) != kPrimaryButton && consoleTextPixels(shot) > linesBefore;
    }));

    withKey("Control_L", "a");
    EXPECT_TRUE(waitForPixel(kAcceptEdgeX, kAcceptEdgeY, kPrimaryButton)) << m_pump->log() << m_client->output();
    m_client->sendSignal(SIGTERM);
    EXPECT_EQ(m_client->finish(), 0) << m_client->output();
    EXPECT_EQ(m_client->output().find("ERROR"), std::string::npos) << m_client->output();
}
