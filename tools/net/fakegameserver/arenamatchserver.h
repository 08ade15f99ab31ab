#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tools/arena/twincodec.h>
#include <tools/arena/twinmotion.h>
#include <tools/net/fakegameserver/sessionconfig.h>
#include <tools/net/fakegameserver/worldmodel.h>

// The arena's server side for one client: the queue, the ready check and a match on a built-in
// map, answering the client's decoded opcode 58 lines (the fake game server's log) with the
// records to push. Snapshots go out at the script's rate, each a little early or late, carry
// the last input they applied, and the local actor moves by the server's motion rule.
// Before the match it describes the two players' creatures in the world (on Hello), so the
// client has them to take off the map and to put back.
// The fight's first fire shoots at the opponent and wins the match: the shot flies and hits
// at once, or for the script's times.
namespace fgs::arena {

struct MatchScript
{
    uint64_t offerId = 3;
    uint64_t matchId = 9;
    size_t mapIndex = 0;
    int snapshotHz = 30;   // 20 to 60
    int jitterMs = 4;      // each snapshot alternately this much early or late
    int countdownMs = 400; // from the map selection to the fight
    int offerDelayMs = 0;  // from the queue status to the ready check (a search that takes a while)
    int offerMs = 10000;   // how long the ready check stays open unanswered, up to 60000
    int32_t speed = 16384; // world units per second
    // 1 to 4: the first snapshot of the fight is replaced by a frame that breaks one rule.
    int violation = 0;
    // Where the two players' creatures (the match's 100 and 200) stand in the world; the
    // client's world around them is described by someone else.
    WorldPosition creatureAt[2] = {{1001, 1000, 7}, {1003, 1001, 7}};
    // Off: the two creatures are not described in the world at all.
    bool describeCreatures = true;
    // The client's player (slot 1) and the opponent, by name.
    std::string names[2] = {"Aria", "Brom"};
    // From a fire to its hit, while the shot flies at the opponent; 0: it hits at once.
    int shotMs = 0;
    // From the hit to the result; 0: the result comes with the hit.
    int resultDelayMs = 0;

    /// One setting a line, "<name> <number>" with the names offer, match, map, rate, jitter,
    /// countdown, speed and violation; blank lines and lines starting with '#' are skipped.
    /// Throws std::invalid_argument with the line number on anything else or out of range.
    static MatchScript parse(const std::string& text);
};

class ArenaMatchServer
{
public:
    enum class Stage { Idle, Queued, Countdown, Fight, Over };

    /// The creatures go out in the wire form of that session.
    explicit ArenaMatchServer(MatchScript script, SessionConfig config = {});

    /// Reads the log lines it has not seen yet and advances its clock to nowMs; returns the
    /// records to send.
    std::vector<std::string> step(const std::vector<std::string>& log, uint64_t nowMs);

    Stage stage() const { return m_stage; }
    /// Queued with the search for an opponent under way or its ready check open: neither
    /// answered nor run out.
    bool searching() const { return m_stage == Stage::Queued && (m_offerAtMs != 0 || m_now < m_offerUntilMs); }
    /// The ready check was answered with Decline.
    bool declined() const { return m_declined; }
    /// The fight's one shot has been fired (it wins the match), and has hit.
    bool shotFired() const { return m_shotFired; }
    bool shotHit() const { return m_shotHit; }
    const MatchScript& script() const { return m_script; }
    const arenatwin::Body& body() const { return m_body; }
    uint64_t lastInput() const { return m_lastInput; }
    /// The decoded lines of client frames the twin rejected.
    const std::vector<std::string>& rejected() const { return m_rejected; }
    /// The world with the two creatures where the server described them (on Hello).
    const WorldModel& world() const { return m_world; }

private:
    void onFrame(const std::vector<std::string>& words, std::vector<std::string>& out);
    void describeCreatures(std::vector<std::string>& out);
    void startMatch(std::vector<std::string>& out);
    void endMatch(uint8_t result, std::vector<std::string>& out);
    void offer(std::vector<std::string>& out);
    void fire(std::vector<std::string>& out);
    void hit(std::vector<std::string>& out);
    arenatwin::Phase phase(uint8_t phase) const;
    void advance(uint64_t nowMs, std::vector<std::string>& out);
    std::string snapshot();
    uint64_t serverNow() const { return 1000 + m_now - m_startMs; }
    uint64_t offerMs() const { return static_cast<uint64_t>(m_script.offerMs); }

    MatchScript m_script;
    SessionConfig m_config;
    WorldModel m_world;
    KnownCreatures m_known;
    arenatwin::Grid m_grid;
    Stage m_stage = Stage::Idle;
    size_t m_seen = 0;
    bool m_started = false;
    uint64_t m_startMs = 0;
    uint64_t m_now = 0;
    uint64_t m_fightAtMs = 0;
    uint64_t m_offerAtMs = 0;    // 0: no offer waits
    uint64_t m_offerUntilMs = 0; // the open offer's end; 0 once answered
    uint64_t m_nextSnapshotMs = 0;
    uint64_t m_snapshotSeq = 0;
    uint64_t m_movedUntilMs = 0;
    uint8_t m_keys = 0;
    uint64_t m_lastInput = 0;
    bool m_declined = false;
    bool m_shotFired = false;
    bool m_shotHit = false;
    arenatwin::Shot m_shot;    // the fired shot's track
    uint64_t m_hitAtMs = 0;    // 0: no shot flies
    uint64_t m_resultAtMs = 0; // 0: no result waits
    arenatwin::Body m_body;
    arenatwin::Body m_opponent;
    std::vector<std::string> m_rejected;
};

} // namespace fgs::arena
