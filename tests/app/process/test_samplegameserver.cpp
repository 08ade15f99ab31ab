#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include <tests/app/process/clientprocess.h>
#include <tests/net/nettestsupport.h>
#include <tests/support/tempdir.h>
#include <tests/support/userinjector.h>
#include <tools/sample/samplegameserver.h>
#include <tools/sample/sampleworld.h>

namespace {

using Clock = std::chrono::steady_clock;
using sampleworld::Position;

// The sample's game server run by the test: it is polled while the test waits, and its log
// lines are kept.
class ServerLog
{
public:
    explicit ServerLog(SampleGameServer& server) : m_server(server) {}

    // Polls until a line (from the first one on) satisfies the test; false after the deadline.
    bool waitFor(const std::function<bool(const std::string&)>& wanted, int millis)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(millis);
        while(true) {
            for(; m_checked < m_lines.size(); ++m_checked)
                if(wanted(m_lines[m_checked]))
                    return true;
            if(Clock::now() > deadline)
                return false;
            for(std::string& line : m_server.poll())
                m_lines.push_back(std::move(line));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    bool waitForPrefix(const std::string& prefix, int millis = 20000)
    {
        m_checked = 0;
        return waitFor([&](const std::string& line) { return line.starts_with(prefix); }, millis);
    }
    // Waits for the next line about a step: taken, refused or across floors.
    std::string nextStep(int millis)
    {
        std::string step;
        waitFor(
            [&](const std::string& line) {
                const bool isStep = line.starts_with("player at") || line.starts_with("step refused") ||
                                    line.starts_with("floor change");
                if(isStep)
                    step = line;
                return isStep;
            },
            millis);
        if(!step.empty())
            ++m_checked;
        return step;
    }
    std::string text() const
    {
        std::string all;
        for(const std::string& line : m_lines)
            all += line + "\n";
        return all;
    }

private:
    SampleGameServer& m_server;
    std::vector<std::string> m_lines;
    size_t m_checked = 0;
};

const char* const kArrows[] = {"Up", "Right", "Down", "Left"};

Position step(const Position& from, int direction)
{
    static const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
    return {from.x + dx[direction], from.y + dy[direction], from.z};
}

bool onStairs(const Position& p)
{
    return std::any_of(sampleworld::stairs().begin(), sampleworld::stairs().end(),
                       [&](const sampleworld::Stairs& s) { return s.at == p; });
}

// The shortest way over walkable tiles of the floor to the first position that satisfies the
// goal; the directions, empty when there is none.
std::vector<int> wayTo(const Position& from, const std::function<bool(const Position&)>& goal, Position& reached)
{
    auto key = [](const Position& p) { return std::make_pair(p.x, p.y); };
    std::map<std::pair<int, int>, int> cameBy{{key(from), -1}};
    std::deque<Position> open{from};
    while(!open.empty()) {
        const Position at = open.front();
        open.pop_front();
        if(goal(at)) {
            reached = at;
            std::vector<int> way;
            for(Position p = at; cameBy[key(p)] >= 0; p = step(p, (cameBy[key(p)] + 2) % 4))
                way.insert(way.begin(), cameBy[key(p)]);
            return way;
        }
        for(int direction = 0; direction < 4; ++direction) {
            const Position next = step(at, direction);
            if(cameBy.count(key(next)) || !sampleworld::walkable(next) || onStairs(next))
                continue;
            cameBy[key(next)] = direction;
            open.push_back(next);
        }
    }
    return {};
}

} // namespace

// The sample logged in to its game server, played by key presses: the server's log shows the
// villager's greeting as it walks past the start, a refused step into the pond, the stairs down
// into the cellar and back up, and the echo of a said text.
TEST(SampleGameServer, ItsLogShowsAWaterRefusalTheStairsTheVillagersGreetingAndAnEcho)
{
    const nettest::TestPki pki;
    ASSERT_TRUE(pki.ok());
    SampleGameServer server(pki.certFile("good"), pki.keyFile("good"));
    ASSERT_NE(server.port(), 0);
    ServerLog log(server);

    test::TempDir dir;
    std::filesystem::copy(ZX_SAMPLE_DIR, dir.path(), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(sampleworld::write(dir.file("world")));
    std::filesystem::copy_file(pki.caFile(), dir.file("transport-ca.pem"),
                               std::filesystem::copy_options::overwrite_existing);
    // T says a text; F sends a step north without the client's own check of the tile, which
    // keeps the player out of water it knows; the other keys go on as the sample handles them.
    std::ofstream(dir.file("init.lua"), std::ios::app) << R"(
g_window.setTitle("ZorvanexSampleServer")
local sampleKeys = g_ui.getRootWidget().onKeyDown
g_ui.getRootWidget().onKeyDown = function(widget, keyCode, modifiers)
  if keyCode == 84 and g_game.isOnline() then
    g_game.talk("hello village")
    return true
  end
  if keyCode == 70 and g_game.isOnline() then
    g_game.forceWalk(0)
    return true
  end
  return sampleKeys ~= nil and sampleKeys(widget, keyCode, modifiers)
end
)";
    ClientProcess client({{"--game-port", std::to_string(server.port()), "--game-rsa", server.rsaModulus()},
                          dir.path().string(),
                          {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}},
                          false});
    ASSERT_TRUE(client.waitForLine("login: window shown")) << client.output();

    UserInjector injector;
    ASSERT_TRUE(injector.isOpen()) << "no display";
    const std::uintptr_t window = waitForWindow(injector, "ZorvanexSampleServer");
    ASSERT_NE(window, 0u) << client.output();
    injector.focus(window);
    // The login window holds the sample's account; the log's reading answers it.
    injector.tap("Return");
    ASSERT_TRUE(log.waitForPrefix("login Hero")) << log.text() << client.output();
    ASSERT_TRUE(client.waitForLine("login: logged in")) << client.output();

    // The villager's route passes the start.
    EXPECT_TRUE(log.waitForPrefix("villager greets Hero: ", 60000)) << log.text();

    Position at = sampleworld::kStart;
    // One step a press; a press before the last step has ended is lost, so it is pressed again
    // (after long enough for a retry of the client's own to have come).
    auto walk = [&](int direction) {
        for(int attempt = 0; attempt < 6; ++attempt) {
            injector.tap(kArrows[direction]);
            const std::string line = log.nextStep(1500);
            if(!line.empty())
                return line;
        }
        return std::string();
    };
    auto walkTo = [&](const std::function<bool(const Position&)>& goal) {
        Position reached;
        for(int direction : wayTo(at, goal, reached)) {
            const std::string line = walk(direction);
            if(!line.starts_with("player at"))
                return false;
            at = step(at, direction);
            // About the time a step takes at the hero's speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(650));
        }
        return at == reached;
    };

    ASSERT_TRUE(walkTo([](const Position& p) { return sampleworld::inPond(p.x, p.y - 1); })) << log.text();
    injector.tap("f");
    EXPECT_EQ(log.nextStep(5000),
              "step refused north into water at " + std::to_string(at.x) + " " + std::to_string(at.y - 1) + " 7")
        << log.text();

    const Position down = sampleworld::kStairsDown.at;
    ASSERT_TRUE(walkTo([&](const Position& p) { return p == Position{down.x, down.y - 1, 7}; })) << log.text();
    const Position cellar = sampleworld::kStairsDown.leadsTo;
    EXPECT_EQ(walk(2), "floor change down to " + std::to_string(cellar.x) + " " + std::to_string(cellar.y) + " 8")
        << log.text();
    const Position back = sampleworld::kStairsUp.leadsTo;
    EXPECT_EQ(walk(0), "floor change up to " + std::to_string(back.x) + " " + std::to_string(back.y) + " 7")
        << log.text();

    injector.tap("t");
    EXPECT_TRUE(log.waitForPrefix("echo say \"hello village\"")) << log.text();

    client.sendSignal(SIGTERM);
    EXPECT_EQ(client.finish(), 0) << client.output();
    EXPECT_TRUE(server.faults().empty()) << server.faults().front();
}
