/*
 * Joins the parts of the sample world into one game and routes the client's lines to them. The
 * parts share m_stage, where their messages and log lines gather until the caller takes them. A
 * line passes from onLine, which drops incomplete ones, to onAction, which chooses the part by
 * opcode; tick moves the parts on with the time. start is meant to come first, since it sends the
 * login answer that the rest builds on.
 */
#include <tools/sample/samplegame.h>

#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/talkrecords.h>
#include <tools/sample/samplelines.h>
#include <tools/sample/sampleworld.h>

namespace rec = fgs::records;

namespace {

fgs::WorldPosition toWorld(const sampleworld::Position& p)
{
    return {p.x, p.y, p.z};
}

// The sampleworld qualifier matters in the loop: without it this function would call itself.
std::vector<fgs::WorldPosition> villagerRoute()
{
    std::vector<fgs::WorldPosition> route;
    for(const sampleworld::Position& p : sampleworld::villagerRoute())
        route.push_back(toWorld(p));
    return route;
}

// The walk opcodes 101 to 109 by the direction they ask for; -1 for 105 (stop).
constexpr int kWalkDirections[9] = {0, 1, 2, 3, -1, 4, 5, 6, 7};
constexpr int kFirstWalk = 101;
constexpr int kLastWalk = 109;
constexpr int kFirstTurn = 111;
constexpr int kLastTurn = 114;

// The size test comes first because the subtraction would wrap around for a line shorter than the
// ending.
bool endsWith(const std::string& line, const std::string& end)
{
    return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// The parts keep references to m_stage and the lambdas capture this, so a game has to stay where
// it was built. Members are built in the order of the class, which puts the map and the stage
// before the parts that use them.
SampleGame::SampleGame(const fgs::SessionConfig& config)
    : m_config(config), m_stage(config, m_map), m_player(m_stage, toWorld(sampleworld::kStart)), m_backpack(m_stage),
      m_chat(m_stage, [this] { return m_player.position(); }), m_villager(m_stage, villagerRoute()),
      m_monster(m_stage, toWorld(sampleworld::kMonsterStart), toWorld(sampleworld::kMonsterAreaMin),
                toWorld(sampleworld::kMonsterAreaMax)),
      m_daylight(m_stage), m_arena(m_stage, SamplePlayer::kName, [this] { return m_player.position(); })
{
    m_chat.addCommand("!arena", [this] { m_arena.join(); });
}

void SampleGame::start(uint64_t nowMs)
{
    m_stage.send(rec::pairing());
    m_stage.send(rec::loginAnswer(m_config, {kPlayerId}));
    m_player.sendLogin();
    m_backpack.sendLogin();
    // The first tick starts the day at nowMs and does send a light, as none has been sent yet.
    m_daylight.tick(nowMs);
    m_stage.send(rec::enterGame());
    for(const char* line : {kWelcome, kArenaWelcome}) {
        rec::TextMessage welcome;
        welcome.mode = kWelcomeMode;
        welcome.text = line;
        m_stage.send(rec::textMessage(welcome));
    }
    m_stage.log(std::string("login ") + SamplePlayer::kName);
}

void SampleGame::onLine(const std::string& line, uint64_t nowMs)
{
    // A message whose fields did not fit its shape is not acted on.
    if(endsWith(line, " cut short") || endsWith(line, " unread"))
        return;
    const int opcode = samplelines::opcode(line);
    if(opcode < 0)
        return;
    onAction(opcode, samplelines::words(line), line, nowMs);
}

void SampleGame::onAction(int opcode, const std::vector<std::string>& words, const std::string& line, uint64_t nowMs)
{
    // Gives nullopt for an index past the last word, so the branches below can ask for a word
    // without checking the size.
    const auto numberAt = [&words](size_t index) {
        return index < words.size() ? samplelines::number(words[index]) : std::nullopt;
    };
    if(opcode >= kFirstWalk && opcode <= kLastWalk) {
        // For example 106 is index 5, direction 4, northeast. A walk key first stops what the
        // player was doing, and 105 does no more than that.
        const int direction = kWalkDirections[opcode - kFirstWalk];
        m_player.stop();
        if(direction >= 0)
            m_player.walk(direction);
    } else if(opcode == 100) {
        // "100 autoWalk <count> <step>..."
        std::vector<int> steps;
        // The steps start at word 3; the count before them is not read. A word that is no number
        // becomes step 0.
        for(size_t i = 3; i < words.size(); ++i)
            steps.push_back(static_cast<int>(samplelines::number(words[i]).value_or(0)));
        m_player.autoWalk(steps, nowMs);
    } else if(opcode >= kFirstTurn && opcode <= kLastTurn) {
        // 111 to 114 become 0 to 3: north, east, south, west.
        m_player.turn(static_cast<uint8_t>(opcode - kFirstTurn));
    } else if(opcode == 130 && words.size() == 6) {
        // "130 useItem <x,y,z> <id> <stack position> <index>"
        const std::optional<fgs::WorldPosition> at = samplelines::position(words[2]);
        if(at && numberAt(3) && numberAt(5))
            m_backpack.use(*at, *numberAt(3), *numberAt(5));
    } else if(opcode == 135 && numberAt(2)) {
        m_backpack.close(*numberAt(2));
    } else if(opcode == 150) {
        // The chat gets the raw line because it finds quoted texts by their offset in it.
        m_chat.talk(line);
    } else if(opcode == 151) {
        m_chat.requestChannels();
    } else if(opcode == 152 && numberAt(2)) {
        m_chat.joinChannel(*numberAt(2));
    } else if(opcode == 154) {
        // The second space ends the message's name, and the quoted player name starts right after
        // it.
        const size_t text = line.find(' ', line.find(' ') + 1);
        if(const std::optional<std::string> name = samplelines::quoted(line, text + 1))
            m_chat.openPrivateChannel(*name);
    } else if(opcode == 58) {
        m_arena.onLine(line);
    }
}

void SampleGame::tick(uint64_t nowMs)
{
    // The player goes first, so the villager is given the position that holds after this tick's
    // movement.
    m_player.tick(nowMs);
    // The village's creatures wait while the player fights in the arena, where the client's
    // map does not hold them.
    if(!m_arena.inMatch()) {
        m_villager.tick(nowMs, m_player.position());
        m_monster.tick(nowMs);
    }
    m_daylight.tick(nowMs);
    // The arena goes last: a countdown that begins here holds the village's creatures from the
    // next tick on.
    m_arena.tick(nowMs);
}
