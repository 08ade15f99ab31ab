#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tools/net/fakegameserver/sessionconfig.h>
#include <tools/sample/samplearena.h>
#include <tools/sample/samplebackpack.h>
#include <tools/sample/samplechat.h>
#include <tools/sample/sampledaylight.h>
#include <tools/sample/samplemap.h>
#include <tools/sample/samplemonster.h>
#include <tools/sample/sampleplayer.h>
#include <tools/sample/samplestage.h>
#include <tools/sample/samplevillager.h>

// One logged-in game on the sample server, apart from the network: it reads the client's
// decoded lines (the fake game server's log), lets the world go on with the time, and leaves
// the server messages to send and the log lines of what happened.
class SampleGame
{
public:
    static constexpr int kVersion = 860;
    static constexpr uint32_t kPlayerId = SamplePlayer::kId;
    // The welcome's two lines.
    static constexpr const char* kWelcome = "Welcome to the village, Hero! The arrow keys walk; Ctrl+A queues for "
                                            "the ZAZ Arena.";
    static constexpr const char* kArenaWelcome = "The ZAZ Arena is a duel of two players who shoot ZAZ, the arena's "
                                                 "bolt: a left click fires one.";
    // The welcome's text message mode on the wire (the client's login message mode).
    static constexpr uint8_t kWelcomeMode = 23;

    explicit SampleGame(const fgs::SessionConfig& config);

    // The login's answer: the map around the start, the player's state, the game start and the
    // welcome.
    void start(uint64_t nowMs);
    void onLine(const std::string& line, uint64_t nowMs);
    void tick(uint64_t nowMs);

    std::vector<std::string> takeMessages() { return m_stage.takeMessages(); }
    std::vector<std::string> takeLog() { return m_stage.takeLog(); }

    const SamplePlayer& player() const { return m_player; }
    const SampleVillager& villager() const { return m_villager; }
    const SampleMonster& monster() const { return m_monster; }
    SampleMap& map() { return m_map; }
    const SampleStage& stage() const { return m_stage; }
    bool arenaHelloSeen() const { return m_arena.helloSeen(); }

private:
    void onAction(int opcode, const std::vector<std::string>& words, const std::string& line, uint64_t nowMs);

    fgs::SessionConfig m_config;
    SampleMap m_map;
    SampleStage m_stage;
    SamplePlayer m_player;
    SampleBackpack m_backpack;
    SampleChat m_chat;
    SampleVillager m_villager;
    SampleMonster m_monster;
    SampleDaylight m_daylight;
    SampleArena m_arena;
};
