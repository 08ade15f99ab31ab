#pragma once

#include <cstdint>
#include <deque>

#include <tools/net/fakegameserver/worldmodel.h>
#include <tools/sample/samplestage.h>

// The player's character on the sample server: its creature, statistics and skills at login,
// and its steps: taken, refused where something blocks, or down and up stairs. The steps of an
// auto-walk are taken one at a time, at about the pace the client walks them.
class SamplePlayer
{
public:
    static constexpr uint32_t kId = 0x10000001;
    static constexpr const char* kName = "Hero";
    static constexpr uint64_t kAutoStepMs = 700;

    SamplePlayer(SampleStage& stage, const fgs::WorldPosition& start);

    const fgs::WorldPosition& position() const { return m_position; }

    // The map around the player, the statistics and the skills.
    void sendLogin();
    // One step in a direction (0 to 7, as the client numbers them).
    void walk(int direction);
    // The auto-walk's steps (the client's path bytes 1 to 8); the first goes at once.
    void autoWalk(const std::vector<int>& pathBytes, uint64_t nowMs);
    void stop() { m_path.clear(); }
    void turn(uint8_t direction);
    void tick(uint64_t nowMs);

private:
    void refuse(int direction, const fgs::WorldPosition& to, const char* what);
    void moveTo(const fgs::WorldPosition& to);
    void changeFloor(const fgs::WorldPosition& to);
    // Map moves, one tile at a time, until the client's view is centred on the player.
    void bringViewToPlayer();

    SampleStage& m_stage;
    fgs::WorldPosition m_position;
    std::deque<int> m_path;
    uint64_t m_nextStepMs = 0;
};
