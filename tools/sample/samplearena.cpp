#include <tools/sample/samplearena.h>

#include <tools/sample/samplelines.h>

namespace {

const char* stageName(fgs::arena::ArenaMatchServer::Stage stage)
{
    using Stage = fgs::arena::ArenaMatchServer::Stage;
    switch(stage) {
    case Stage::Queued: return "queued";
    case Stage::Countdown: return "countdown";
    case Stage::Fight: return "fight";
    case Stage::Over: return "over";
    case Stage::Idle: break;
    }
    return "idle";
}

bool isHello(const std::string& line)
{
    const std::vector<std::string> words = samplelines::words(line);
    return words.size() == 6 && words[5] == "hello";
}

} // namespace

bool SampleArena::inMatch() const
{
    using Stage = fgs::arena::ArenaMatchServer::Stage;
    return m_match && (m_match->stage() == Stage::Countdown || m_match->stage() == Stage::Fight);
}

void SampleArena::join()
{
    using Stage = fgs::arena::ArenaMatchServer::Stage;
    // Asked again while searching or with the ready check open, the player stays where they
    // are: a fresh queue status would close the open ready check.
    if(inMatch() || (m_match && m_match->searching()))
        return;
    // After a match, after leaving the queue, or with a ready check declined or let run out,
    // another match: its offer and match ids are above the last ones, as the client ignores
    // offers it has seen.
    if(m_match) {
        m_match.reset();
        m_frames.clear();
        m_logged = Stage::Idle;
        ++m_matches;
    }
    m_joined = true;
}

void SampleArena::onLine(const std::string& line)
{
    if(samplelines::opcode(line) != 58)
        return;
    if(m_hello.empty() && isHello(line))
        m_hello = line;
    else if(m_match)
        m_frames.push_back(line);
}

void SampleArena::tick(uint64_t nowMs)
{
    if(!m_match) {
        if(!m_joined || m_hello.empty())
            return;
        fgs::arena::MatchScript script;
        script.offerId += m_matches;
        script.matchId += m_matches;
        // The match's two creatures belong to the arena: the village never shows them.
        script.describeCreatures = false;
        // The queue panel shows a moment before an opponent is found.
        script.offerDelayMs = 3000;
        m_match = std::make_unique<fgs::arena::ArenaMatchServer>(script, m_stage.config());
        m_frames.push_back(m_hello);
    }
    for(const std::string& record : m_match->step(m_frames, nowMs))
        m_stage.send(record);
    if(m_match->stage() != m_logged) {
        m_logged = m_match->stage();
        m_stage.log(std::string("arena ") + stageName(m_logged));
        if(m_logged == fgs::arena::ArenaMatchServer::Stage::Over)
            sendVillage();
    }
}

void SampleArena::sendVillage()
{
    const fgs::WorldPosition at = m_playerAt();
    m_stage.setCentre(at);
    m_stage.send(fgs::records::mapDescription(m_stage.config(), m_stage.world(), at, m_stage.range(), m_stage.known()));
}
