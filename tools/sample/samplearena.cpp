#include <tools/sample/samplearena.h>

#include <tools/net/fakegameserver/talkrecords.h>
#include <tools/sample/samplelines.h>
#include <tools/sample/sampleworld.h>

namespace {

using Stage = fgs::arena::ArenaMatchServer::Stage;

// The client's arena gives the figure of each slot the id 2113929216 + slot; the opponent's
// slot is 2.
constexpr uint32_t kOpponentFigureId = 2113929216 + 2;

const char* stageName(Stage stage)
{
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
    return m_match && (m_match->stage() == Stage::Countdown || m_match->stage() == Stage::Fight);
}

void SampleArena::join()
{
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
        m_searching = m_shotLogged = m_hitLogged = m_dressed = false;
        m_matchInputs = 0;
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
    if(!inMatch())
        return;
    const std::vector<std::string> words = samplelines::words(line);
    if(words.size() > 5 && words[5] == "move")
        ++m_matchInputs;
}

void SampleArena::tick(uint64_t nowMs)
{
    if(!m_match) {
        if(!m_joined || m_hello.empty())
            return;
        fgs::arena::MatchScript script;
        script.offerId += m_matches;
        script.matchId += m_matches;
        script.names[0] = m_playerName;
        // The match's two creatures belong to the arena: the village never shows them.
        script.describeCreatures = false;
        // The queue panel shows a moment before an opponent is found.
        script.offerDelayMs = 3000;
        // Time to read the ready check before it runs out.
        script.offerMs = 30000;
        // Long enough to count down from 3, to watch the shot fly and hit, and to see the
        // hit before the result; the client takes a result more than 1.2 s after the hit for
        // a forfeit.
        script.countdownMs = 3000;
        script.shotMs = 1000;
        script.resultDelayMs = 800;
        m_match = std::make_unique<fgs::arena::ArenaMatchServer>(script, m_stage.config());
        m_frames.push_back(m_hello);
    }
    for(const std::string& record : m_match->step(m_frames, nowMs))
        m_stage.send(record);
    logShot();
    if(m_match->stage() != m_logged) {
        m_logged = m_match->stage();
        onStage(m_logged);
    }
    // The client makes the match's figures from its first snapshot, which came before its first
    // input of the countdown; by its second input, frames later, it has drawn them, and an
    // outfit for them finds them.
    if(inMatch() && m_matchInputs >= 2)
        dressOpponent();
    const bool searching = m_match->searching();
    if(m_searching && !searching && m_match->stage() == Stage::Queued)
        tellReadyCheckClosed();
    m_searching = searching;
}

void SampleArena::onStage(Stage stage)
{
    m_stage.log(std::string("arena ") + stageName(stage));
    if(stage == Stage::Fight)
        dressOpponent();
    else if(stage == Stage::Over)
        sendVillage();
}

// Both figures wear the arena's look; the opponent's is changed to one of its own, so the two
// can be told apart.
void SampleArena::dressOpponent()
{
    if(m_dressed)
        return;
    m_dressed = true;
    fgs::WorldCreature look;
    look.lookType = sampleworld::kOpponentLookType;
    m_stage.send(fgs::records::creatureOutfit(m_stage.config(), kOpponentFigureId, look));
}

void SampleArena::logShot()
{
    if(m_match->shotFired() && !m_shotLogged) {
        m_shotLogged = true;
        m_stage.log("arena shot");
    }
    if(m_match->shotHit() && !m_hitLogged) {
        m_hitLogged = true;
        m_stage.log("arena hit");
    }
}

void SampleArena::tellReadyCheckClosed()
{
    const bool declined = m_match->declined();
    m_stage.log(declined ? "arena declined" : "arena ready check ran out");
    fgs::records::TextMessage note;
    note.mode = kNoteMode;
    note.text = declined ? kDeclined : kRanOut;
    m_stage.send(fgs::records::textMessage(note));
}

void SampleArena::sendVillage()
{
    const fgs::WorldPosition at = m_playerAt();
    m_stage.setCentre(at);
    m_stage.send(fgs::records::mapDescription(m_stage.config(), m_stage.world(), at, m_stage.range(), m_stage.known()));
}
