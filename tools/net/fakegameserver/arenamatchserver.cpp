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

constexpr int32_t kTile = 8192;
constexpr uint64_t kOfferMs = 10000;

std::vector<std::string> split(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for(std::string word; in >> word;)
        words.push_back(word);
    return words;
}

uint64_t number(const std::vector<std::string>& words, size_t index)
{
    return index < words.size() ? std::stoull(words[index]) : 0;
}

arenatwin::Body tileCentre(int tileX, int tileY)
{
    arenatwin::Body body;
    body.x = tileX * kTile + kTile / 2;
    body.y = tileY * kTile + kTile / 2;
    return body;
}

} // namespace

MatchScript MatchScript::parse(const std::string& text)
{
    struct Setting
    {
        const char* name;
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
    m_script.snapshotHz = std::clamp(m_script.snapshotHz, 20, 60);
}

std::vector<std::string> ArenaMatchServer::step(const std::vector<std::string>& log, uint64_t nowMs)
{
    if(!m_started) {
        m_started = true;
        m_startMs = nowMs;
    }
    std::vector<std::string> out;
    advance(nowMs, out);
    for(; m_seen < log.size(); ++m_seen) {
        // "58 arena <version> <length> <hex> <frame words>"
        const std::vector<std::string> words = split(log[m_seen]);
        if(words.size() < 6 || words[0] != "58")
            continue;
        if(words[5] == "invalid")
            m_rejected.push_back(log[m_seen]);
        else
            onFrame({words.begin() + 5, words.end()}, out);
    }
    return out;
}

void ArenaMatchServer::onFrame(const std::vector<std::string>& words, std::vector<std::string>& out)
{
    const std::string& kind = words[0];
    if(kind == "hello" && m_stage == Stage::Idle) {
        m_stage = Stage::Queued;
        if(m_script.describeCreatures)
            describeCreatures(out);
        out.push_back(frame(40, arenatwin::queueBody(1, 1, "You joined the arena queue.")));
        if(m_script.offerDelayMs > 0)
            m_offerAtMs = m_now + static_cast<uint64_t>(m_script.offerDelayMs);
        else
            offer(out);
    } else if(kind == "readyResponse" && m_stage == Stage::Queued && m_offerAtMs == 0 &&
              number(words, 1) == m_script.offerId) {
        m_offerUntilMs = 0;
        if(number(words, 2) == 1)
            startMatch(out);
    } else if(kind == "leave" && m_stage == Stage::Queued && number(words, 1) == 0) {
        m_stage = Stage::Idle;
        m_offerAtMs = 0;
        out.push_back(frame(40, arenatwin::queueBody(0, 0, "You left the arena queue.")));
    } else if(kind == "leave" && (m_stage == Stage::Countdown || m_stage == Stage::Fight) &&
              number(words, 1) == m_script.matchId) {
        endMatch(3, out);
    } else if(kind == "move" && m_stage != Stage::Over) {
        // "move <revision> <sequence> <directions> <server time>"
        m_lastInput = std::max(m_lastInput, number(words, 2));
        m_keys = m_stage == Stage::Fight ? static_cast<uint8_t>(number(words, 3)) : 0;
    } else if(kind == "fire" && m_stage == Stage::Fight) {
        m_lastInput = std::max(m_lastInput, number(words, 2));
        arenatwin::Shot hit;
        hit.startMs = serverNow();
        hit.endMs = serverNow() + 200;
        hit.event = 1;
        hit.target = 2;
        out.push_back(frame(20, arenatwin::sampleBody(hit)));
        endMatch(1, out);
    }
}

void ArenaMatchServer::describeCreatures(std::vector<std::string>& out)
{
    const arenatwin::Phase ids;
    const std::pair<uint32_t, const char*> creatures[] = {{ids.creatureA, "Aria"}, {ids.creatureB, "Brom"}};
    for(size_t i = 0; i < 2; ++i) {
        if(m_world.creature(creatures[i].first))
            continue;
        WorldCreature creature;
        creature.id = creatures[i].first;
        creature.kind = 0;
        creature.name = creatures[i].second;
        const WorldPosition& at = m_script.creatureAt[i];
        m_world.addCreature(at, creature);
        // 255: on top of what the client's tile holds, by the creature's own stack order.
        out.push_back(
            records::tileAddThing(m_config, at, 255, records::creatureDescription(m_config, creature, m_known)));
    }
}

void ArenaMatchServer::offer(std::vector<std::string>& out)
{
    m_offerAtMs = 0;
    m_offerUntilMs = m_now + kOfferMs;
    out.push_back(frame(41, arenatwin::offerBody(m_script.offerId, serverNow(), serverNow() + kOfferMs, 0, "Brom")));
}

void ArenaMatchServer::startMatch(std::vector<std::string>& out)
{
    m_stage = Stage::Countdown;
    m_fightAtMs = m_now + static_cast<uint64_t>(m_script.countdownMs);
    out.push_back(frame(41, arenatwin::offerBody(m_script.offerId, serverNow(), serverNow() + kOfferMs, 1, "Brom")));
    out.push_back(mapSelection(m_script.matchId, m_script.mapIndex));
    arenatwin::Phase countdown;
    countdown.match = m_script.matchId;
    countdown.phase = 1;
    countdown.now = serverNow();
    countdown.countdownEnd = serverNow() + static_cast<uint64_t>(m_script.countdownMs);
    out.push_back(frame(42, arenatwin::phaseBody(countdown)));
    out.push_back(frame(16, arenatwin::streamResetBody(1, 7)));
    out.push_back(snapshot());
    m_movedUntilMs = m_now;
    m_nextSnapshotMs = m_now + 1000 / static_cast<uint64_t>(m_script.snapshotHz);
}

void ArenaMatchServer::endMatch(uint8_t result, std::vector<std::string>& out)
{
    arenatwin::Phase end;
    end.match = m_script.matchId;
    end.now = serverNow();
    end.phase = 3;
    end.result = result;
    out.push_back(frame(42, arenatwin::phaseBody(end)));
    m_stage = Stage::Over;
}

void ArenaMatchServer::advance(uint64_t nowMs, std::vector<std::string>& out)
{
    m_now = std::max(m_now, nowMs);
    if(m_stage == Stage::Queued && m_offerAtMs != 0 && m_now >= m_offerAtMs)
        offer(out);
    if(m_stage != Stage::Countdown && m_stage != Stage::Fight)
        return;
    if(m_stage == Stage::Fight && m_now > m_movedUntilMs)
        arenatwin::integrate(m_body, m_keys, m_script.speed, static_cast<int>(m_now - m_movedUntilMs), m_grid);
    m_movedUntilMs = m_now;
    if(m_stage == Stage::Countdown && m_now >= m_fightAtMs) {
        m_stage = Stage::Fight;
        arenatwin::Phase fight;
        fight.match = m_script.matchId;
        fight.now = serverNow();
        out.push_back(frame(42, arenatwin::phaseBody(fight)));
    }
    if(m_now < m_nextSnapshotMs)
        return;
    if(m_stage == Stage::Fight && m_script.violation > 0) {
        const arenatwin::Bytes broken = brokenPayload(m_script.violation, m_script.matchId, m_snapshotSeq + 6);
        out.push_back(records::arenaEnvelope(std::string(broken.begin(), broken.end())));
        m_stage = Stage::Over;
        return;
    }
    out.push_back(snapshot());
    // Alternately early and late by the jitter, around the script's rate.
    const int64_t period = 1000 / m_script.snapshotHz;
    const int64_t jitter = m_snapshotSeq % 2 ? m_script.jitterMs : -m_script.jitterMs;
    m_nextSnapshotMs = m_now + static_cast<uint64_t>(std::max<int64_t>(1, period + jitter));
}

std::string ArenaMatchServer::snapshot()
{
    ++m_snapshotSeq;
    arenatwin::Player me{1, 7, 1, 1, static_cast<uint32_t>(m_body.x), static_cast<uint32_t>(m_body.y)};
    me.lastInput = m_lastInput;
    me.speed = static_cast<uint32_t>(m_script.speed);
    arenatwin::Player them{2, 8, 1, 1, static_cast<uint32_t>(m_opponent.x), static_cast<uint32_t>(m_opponent.y)};
    return frame(17, arenatwin::snapshotBody(m_snapshotSeq, serverNow(), {me, them}));
}

} // namespace fgs::arena
