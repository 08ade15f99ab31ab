#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tools/net/fakegameserver/arenamatchserver.h>
#include <tools/sample/samplestage.h>

// The arena on the sample server: the scripted arena match server answers the client's arena
// once it has said Hello and the player has asked for the queue, in either order. Its stage
// changes go to the log. The player fights under their own name against Brom, who wears a
// look of their own from the countdown on; the countdown leads to the fight, where the player's
// first shot flies, hits and wins. The ready check stays open for half a minute; declined or run
// out, it is told in a text. When the match is over the
// client's view of the village is sent again around the player, as on a return from afar: its
// map let the village go meanwhile.
class SampleArena
{
public:
    // The text message mode on the wire of what the arena tells the player (the client's mode
    // 18, which the sample's console shows in its Default tab).
    static constexpr uint8_t kNoteMode = 22;
    static constexpr const char* kDeclined = "You declined the match and left the arena queue.";
    static constexpr const char* kRanOut = "The ready check ran out and you left the arena queue.";

    SampleArena(SampleStage& stage, std::string playerName, std::function<fgs::WorldPosition()> player)
        : m_stage(stage), m_playerName(std::move(playerName)), m_playerAt(std::move(player))
    {}

    bool helloSeen() const { return !m_hello.empty(); }
    // From the countdown to the result: the player is away from the village.
    bool inMatch() const;
    // The player asks to queue. Asked again while the search or its ready check is open, nothing
    // changes; after a match, a left queue or a ready check declined or run out, the search
    // starts over.
    void join();
    // A decoded client line; the arena takes its opcode 58 frames.
    void onLine(const std::string& line);
    void tick(uint64_t nowMs);

private:
    void onStage(fgs::arena::ArenaMatchServer::Stage stage);
    void dressOpponent();
    void logShot();
    void tellReadyCheckClosed();
    void sendVillage();

    SampleStage& m_stage;
    std::string m_playerName;
    std::function<fgs::WorldPosition()> m_playerAt;
    std::string m_hello;
    bool m_joined = false;
    std::unique_ptr<fgs::arena::ArenaMatchServer> m_match;
    // The frames the match server reads: from the Hello on, once the player joined.
    std::vector<std::string> m_frames;
    fgs::arena::ArenaMatchServer::Stage m_logged = fgs::arena::ArenaMatchServer::Stage::Idle;
    bool m_searching = false; // as of the last tick
    bool m_shotLogged = false, m_hitLogged = false;
    // The client's inputs since the countdown began, and whether the opponent wears their look.
    int m_matchInputs = 0;
    bool m_dressed = false;
    uint64_t m_matches = 0; // played or left before this one
};
