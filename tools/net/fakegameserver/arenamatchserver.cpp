/*
 * Plays the server's side of one scripted arena match against a client. Each call of step moves
 * the clock, lets advance carry out what has fallen due, and then passes the new lines of the
 * decoded client log to onFrame; both append the records to send to one list. The stage goes from
 * Idle through Queued, Countdown and Fight to Over and decides which frames have an effect.
 * Delayed events are kept as times on the m_now clock, with zero meaning that none is pending. The
 * caller must pass the same growing log each time, because m_seen remembers how far it was read.
 */
#include <tools/net/fakegameserver/arenamatchserver.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <client/arena/arenacontent.h>
#include <tools/arena/twincodec.h>
#include <tools/net/fakegameserver/arenarecords.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace fgs::arena {

namespace {

// World units in a tile. With 256 world units in a map unit, a tile is 32 map units wide.
constexpr int32_t kTile = 8192;
constexpr double kMapUnit = 256; // world units in a map unit
// The streams of the client's player and of the opponent.
constexpr uint64_t kLocalStream = 7, kOpponentStream = 8;

std::vector<std::string> split(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for(std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A missing word counts as 0, so a short frame does not read past the list. A word that does not
// start with a number makes stoull throw.
uint64_t number(const std::vector<std::string>& words, size_t index)
{
    return index < words.size() ? std::stoull(words[index]) : 0;
}

// Half a tile is added because a tile's own coordinate is its corner: tile 1620 gives 1620 * 8192
// + 4096 = 13275136.
arenatwin::Body tileCentre(int tileX, int tileY)
{
    arenatwin::Body body;
    body.x = tileX * kTile + kTile / 2;
    body.y = tileY * kTile + kTile / 2;
    return body;
}

// The missile look's pattern for a flight: its 3 x 3 directions. The middle one has no
// direction and the last one draws nothing: those flights take the pattern for east.
uint8_t missilePattern(double dx, double dy)
{
    // Each axis becomes 0, 1 or 2 for negative, none and positive, and y picks the row of three. A
    // flight along positive x alone gives 1 * 3 + 2 = 5.
    const auto step = [](double d) { return d > 0 ? 2 : d < 0 ? 0 : 1; };
    const int pattern = step(dy) * 3 + step(dx);
    return static_cast<uint8_t>(pattern == 4 || pattern == 8 ? 5 : pattern);
}

} // namespace

// Reads one "name value" pair from each line over the default script. Blank lines and lines
// starting with # are skipped, and a repeated name overrides the earlier value.
MatchScript MatchScript::parse(const std::string& text)
{
    struct Setting
    {
        const char* name;
        // Both limits are inclusive.
        long long low, high;
        std::function<void(MatchScript&, long long)> apply;
    };
    const Setting settings[] = {
        {"offer", 1, INT64_MAX, [](MatchScript& s, long long v) { s.offerId = static_cast<uint64_t>(v); }},
        {"match", 2, INT64_MAX, [](MatchScript& s, long long v) { s.matchId = static_cast<uint64_t>(v); }},
        {"map", 0, 2, [](MatchScript& s, long long v) { s.mapIndex = static_cast<size_t>(v); }},
        {"rate", 20, 60, [](MatchScript& s, long long v) { s.snapshotHz = static_cast<int>(v); }},
        {"jitter", 0, 10, [](MatchScript& s, long long v) { s.jitterMs = static_cast<int>(v); }},
        {"countdown", 0, 60000, [](MatchScript& s, long long v) { s.countdownMs = static_cast<int>(v); }},
        {"speed", 0, 1 << 20, [](MatchScript& s, long long v) { s.speed = static_cast<int32_t>(v); }},
        {"violation", 0, 4, [](MatchScript& s, long long v) { s.violation = static_cast<int>(v); }},
    };
    MatchScript script;
    std::istringstream lines(text);
    std::string line;
    // Skipped lines are counted too, so the number in the error is the line's real place in the
    // text.
    for(int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string name;
        if(!(words >> name) || name[0] == '#')
            continue;
        long long value = 0;
        std::string rest;
        const Setting* setting = nullptr;
        for(const Setting& s : settings)
            if(name == s.name)
                setting = &s;
        // The missing setting is tested first because the range checks use the pointer. A further
        // word is refused, which also catches fractions: "rate 30.5" reads 30 and leaves ".5"
        // behind.
        if(!setting || !(words >> value) || (words >> rest) || value < setting->low || value > setting->high)
            throw std::invalid_argument("arena script line " + std::to_string(number) + ": " + line);
        setting->apply(script, value);
    }
    return script;
}

ArenaMatchServer::ArenaMatchServer(MatchScript script, SessionConfig config)
    : m_script(script), m_config(std::move(config)), m_grid(arenatwin::defaultGrid()), m_body(tileCentre(1620, 1618)),
      m_opponent(tileCentre(1625, 1618))
{
    // A script can also be filled in without parse and its limits. The rate is a divisor later on,
    // so it must not be zero.
    m_script.snapshotHz = std::clamp(m_script.snapshotHz, 20, 60);
    m_script.offerMs = std::clamp(m_script.offerMs, 1, 60000);
}

std::vector<std::string> ArenaMatchServer::step(const std::vector<std::string>& log, uint64_t nowMs)
{
    if(!m_started) {
        // The flag, not a zero start time, marks the first call, so a clock that begins at 0 works
        // too.
        m_started = true;
        m_startMs = nowMs;
    }
    std::vector<std::string> out;
    // Due events come before the new frames, so frames are judged by the stage at this moment: a
    // shot that arrives in the step in which the countdown ends still counts.
    advance(nowMs, out);
    // The index lives on between calls, so each line is handled once.
    for(; m_seen < log.size(); ++m_seen) {
        // "58 arena <version> <length> <hex> <frame words>"
        const std::vector<std::string> words = split(log[m_seen]);
        // Six words are the least that makes words[5], the frame's kind, exist.
        if(words.size() < 6 || words[0] != "58")
            continue;
        if(words[5] == "invalid")
            m_rejected.push_back(log[m_seen]);
        else
            onFrame({words.begin() + 5, words.end()}, out);
    }
    return out;
}

// A frame acts only when both its kind and the current stage fit; anything else, such as a second
// hello or a shot during the countdown, is dropped without an answer.
void ArenaMatchServer::onFrame(const std::vector<std::string>& words, std::vector<std::string>& out)
{
    const std::string& kind = words[0];
    if(kind == "hello" && m_stage == Stage::Idle) {
        m_stage = Stage::Queued;
        if(m_script.describeCreatures)
            describeCreatures(out);
        out.push_back(frame(40, arenatwin::queueBody(1, 1, "You joined the arena queue.")));
        // With a delay, advance sends the offer later; without one it goes out in this same step.
        if(m_script.offerDelayMs > 0)
            m_offerAtMs = m_now + static_cast<uint64_t>(m_script.offerDelayMs);
        else
            offer(out);
    } else if(kind == "readyResponse" && m_stage == Stage::Queued && m_offerAtMs == 0 &&
              number(words, 1) == m_script.offerId) {
        m_offerUntilMs = 0;
        // Any answer but 1 declines, and so does a missing one, which reads as 0. The stage then
        // stays Queued.
        m_declined = number(words, 2) != 1;
        if(!m_declined)
            startMatch(out);
    } else if(kind == "leave" && m_stage == Stage::Queued && number(words, 1) == 0) {
        // Leaving with match id 0 means the queue; leaving a running match needs the script's
        // match id.
        m_stage = Stage::Idle;
        m_offerAtMs = 0;
        out.push_back(frame(40, arenatwin::queueBody(0, 0, "You left the arena queue.")));
    } else if(kind == "leave" && (m_stage == Stage::Countdown || m_stage == Stage::Fight) &&
              number(words, 1) == m_script.matchId) {
        endMatch(3, out);
    } else if(kind == "move" && m_stage != Stage::Over) {
        // "move <revision> <sequence> <directions> <server time>"
        m_lastInput = std::max(m_lastInput, number(words, 2));
        // Keys sent before the fight count as released, so a key held through the countdown moves
        // the player only after another move frame.
        m_keys = m_stage == Stage::Fight ? static_cast<uint8_t>(number(words, 3)) : 0;
    } else if(kind == "fire" && m_stage == Stage::Fight && !m_shotFired) {
        // One shot is taken for the match; later fire frames do not even raise the last input.
        m_lastInput = std::max(m_lastInput, number(words, 2));
        fire(out);
    }
}

void ArenaMatchServer::describeCreatures(std::vector<std::string>& out)
{
    // A default record is enough to learn the creature ids: phase() leaves them at the same
    // defaults, so the phase messages name these creatures.
    const arenatwin::Phase ids;
    const uint32_t creatures[] = {ids.creatureA, ids.creatureB};
    for(size_t i = 0; i < 2; ++i) {
        // A client can leave the queue and say hello again; creatures already in the world are not
        // added twice.
        if(m_world.creature(creatures[i]))
            continue;
        WorldCreature creature;
        creature.id = creatures[i];
        creature.kind = 0;
        creature.name = m_script.names[i];
        const WorldPosition& at = m_script.creatureAt[i];
        m_world.addCreature(at, creature);
        // 255: on top of what the client's tile holds, by the creature's own stack order.
        out.push_back(
            records::tileAddThing(m_config, at, 255, records::creatureDescription(m_config, creature, m_known)));
    }
}

void ArenaMatchServer::offer(std::vector<std::string>& out)
{
    // Clearing the time stops advance from offering again and lets onFrame accept an answer, which
    // it refuses while an offer is still pending.
    m_offerAtMs = 0;
    m_offerUntilMs = m_now + offerMs();
    out.push_back(
        frame(41, arenatwin::offerBody(m_script.offerId, serverNow(), serverNow() + offerMs(), 0, m_script.names[1])));
}

// Sends everything the client gets at the start in one go: the offer again, now with 1 in place of
// 0, the map, the countdown phase, the stream reset and a first snapshot.
void ArenaMatchServer::startMatch(std::vector<std::string>& out)
{
    m_stage = Stage::Countdown;
    m_fightAtMs = m_now + static_cast<uint64_t>(m_script.countdownMs);
    out.push_back(
        frame(41, arenatwin::offerBody(m_script.offerId, serverNow(), serverNow() + offerMs(), 1, m_script.names[1])));
    out.push_back(mapSelection(m_script.matchId, m_script.mapIndex));
    arenatwin::Phase countdown = phase(1);
    countdown.countdownEnd = serverNow() + static_cast<uint64_t>(m_script.countdownMs);
    out.push_back(frame(42, arenatwin::phaseBody(countdown)));
    out.push_back(frame(16, arenatwin::streamResetBody(1, kLocalStream)));
    out.push_back(snapshot());
    // Movement is measured from here, so time spent in the queue is never integrated.
    m_movedUntilMs = m_now;
    // Whole milliseconds: a rate of 60 gives 16. The jitter starts with the snapshot after this
    // one.
    m_nextSnapshotMs = m_now + 1000 / static_cast<uint64_t>(m_script.snapshotHz);
}

// The opponent stands still: the shot flies straight at them, drawn in the missile look's
// pattern for its direction, and ends on them.
void ArenaMatchServer::fire(std::vector<std::string>& out)
{
    m_shotFired = true;
    // Without a flight time the hit comes at once, but the speeds below still need a divisor other
    // than zero.
    const int flightMs = m_script.shotMs > 0 ? m_script.shotMs : 200;
    const double dx = (m_opponent.x - m_body.x) / kMapUnit, dy = (m_opponent.y - m_body.y) / kMapUnit;
    m_shot = arenatwin::Shot();
    m_shot.stream = kLocalStream;
    m_shot.startMs = serverNow();
    m_shot.endMs = serverNow() + static_cast<uint64_t>(flightMs);
    m_shot.x = m_body.x / kMapUnit;
    m_shot.y = m_body.y / kMapUnit;
    // Map units per second. From the starting places, five tiles apart, dx is 160, and 200 ms give
    // 160 * 1000 / 200 = 800.
    m_shot.vx = dx * 1000 / flightMs;
    m_shot.vy = dy * 1000 / flightMs;
    m_shot.kind = missilePattern(dx, dy);
    m_shot.timeUs = m_shot.startMs * 1000;
    // In this case the client gets the end record alone, with no record of the launch before it.
    if(m_script.shotMs <= 0) {
        hit(out);
        return;
    }
    out.push_back(frame(20, arenatwin::sampleBody(m_shot)));
    m_hitAtMs = m_now + static_cast<uint64_t>(flightMs);
}

void ArenaMatchServer::hit(std::vector<std::string>& out)
{
    m_shotHit = true;
    m_hitAtMs = 0;
    // The end record is a copy, so it repeats the launch point, speed and pattern of the shot it
    // finishes.
    arenatwin::Shot end = m_shot;
    end.event = 1;
    // The opponent's number, as in the player records of snapshot().
    end.target = 2;
    end.timeUs = serverNow() * 1000;
    end.px = m_opponent.x / kMapUnit;
    end.py = m_opponent.y / kMapUnit;
    out.push_back(frame(20, arenatwin::sampleBody(end)));
    // With a delay the fight goes on until advance sends the result; otherwise the match ends in
    // this step.
    if(m_script.resultDelayMs > 0)
        m_resultAtMs = m_now + static_cast<uint64_t>(m_script.resultDelayMs);
    else
        endMatch(1, out);
}

// Fills in what all phase messages share; the callers add the countdown's end or the result.
arenatwin::Phase ArenaMatchServer::phase(uint8_t phase) const
{
    arenatwin::Phase record;
    record.match = m_script.matchId;
    record.now = serverNow();
    record.phase = phase;
    record.name1 = m_script.names[0];
    record.name2 = m_script.names[1];
    return record;
}

void ArenaMatchServer::endMatch(uint8_t result, std::vector<std::string>& out)
{
    m_resultAtMs = 0;
    arenatwin::Phase end = phase(3);
    end.result = result;
    out.push_back(frame(42, arenatwin::phaseBody(end)));
    // Final for this object: a new hello needs Idle, and nothing leads back there from Over.
    m_stage = Stage::Over;
}

void ArenaMatchServer::advance(uint64_t nowMs, std::vector<std::string>& out)
{
    // The clock never runs backwards, even if the caller's does; the unsigned differences below
    // rely on that.
    m_now = std::max(m_now, nowMs);
    if(m_stage == Stage::Queued && m_offerAtMs != 0 && m_now >= m_offerAtMs)
        offer(out);
    if(m_stage != Stage::Countdown && m_stage != Stage::Fight)
        return;
    // Movement comes before the change of stage below, so the step that ends the countdown adds
    // none.
    if(m_stage == Stage::Fight && m_now > m_movedUntilMs)
        arenatwin::integrate(m_body, m_keys, m_script.speed, static_cast<int>(m_now - m_movedUntilMs), m_grid);
    // Kept up during the countdown as well; otherwise the first step of the fight would move the
    // player for the whole countdown.
    m_movedUntilMs = m_now;
    if(m_stage == Stage::Countdown && m_now >= m_fightAtMs) {
        m_stage = Stage::Fight;
        out.push_back(frame(42, arenatwin::phaseBody(phase(2))));
    }
    // The hit is checked before the result because it is what sets the time of a delayed result.
    if(m_stage == Stage::Fight && m_hitAtMs != 0 && m_now >= m_hitAtMs)
        hit(out);
    if(m_stage == Stage::Fight && m_resultAtMs != 0 && m_now >= m_resultAtMs) {
        endMatch(1, out);
        return;
    }
    // At most one snapshot is sent in a step. The next is planned from now, not from the missed
    // time, so a long pause is not made up with a burst.
    if(m_now < m_nextSnapshotMs)
        return;
    // A violation replaces the first snapshot that falls due in the fight with a broken payload,
    // and the match is over after it.
    if(m_stage == Stage::Fight && m_script.violation > 0) {
        const arenatwin::Bytes broken = brokenPayload(m_script.violation, m_script.matchId, m_snapshotSeq + 6);
        out.push_back(records::arenaEnvelope(std::string(broken.begin(), broken.end())));
        m_stage = Stage::Over;
        return;
    }
    out.push_back(snapshot());
    // Alternately early and late by the jitter, around the script's rate.
    const int64_t period = 1000 / m_script.snapshotHz;
    // At rate 30 with jitter 5 the period is 33 ms, so the gap is 38 ms after an odd sequence
    // number and 28 ms after an even one.
    const int64_t jitter = m_snapshotSeq % 2 ? m_script.jitterMs : -m_script.jitterMs;
    // The jitter of a script filled in directly is not limited, so at least 1 ms keeps the next
    // time ahead of the clock.
    m_nextSnapshotMs = m_now + static_cast<uint64_t>(std::max<int64_t>(1, period + jitter));
}

std::string ArenaMatchServer::snapshot()
{
    // Raised before use, so each snapshot carries its own number, and the jitter in advance goes
    // by the one just sent.
    ++m_snapshotSeq;
    arenatwin::Player me{1, kLocalStream, 1, 1, static_cast<uint32_t>(m_body.x), static_cast<uint32_t>(m_body.y)};
    // Tells the client the highest input sequence the server has taken in.
    me.lastInput = m_lastInput;
    me.speed = static_cast<uint32_t>(m_script.speed);
    arenatwin::Player them{
        2, kOpponentStream, 1, 1, static_cast<uint32_t>(m_opponent.x), static_cast<uint32_t>(m_opponent.y)};
    return frame(17, arenatwin::snapshotBody(m_snapshotSeq, serverNow(), {me, them}));
}

} // namespace fgs::arena
