#pragma once

#include <cstdint>
#include <random>

#include <tools/net/fakegameserver/worldmodel.h>
#include <tools/sample/samplestage.h>

// The monster: wanders a step at a time in a direction of its own choosing, never out of its
// area (inclusive corners). Its choices repeat from run to run.
class SampleMonster
{
public:
    static constexpr uint32_t kId = 0x40000002;
    static constexpr const char* kName = "Slime";
    static constexpr uint64_t kStepMs = 1500;

    SampleMonster(SampleStage& stage, const fgs::WorldPosition& start, const fgs::WorldPosition& areaMin,
                  const fgs::WorldPosition& areaMax);

    const fgs::WorldPosition& position() const { return m_position; }
    void tick(uint64_t nowMs);

private:
    SampleStage& m_stage;
    fgs::WorldPosition m_areaMin;
    fgs::WorldPosition m_areaMax;
    fgs::WorldPosition m_position;
    std::minstd_rand m_random{57};
    uint64_t m_nextStepMs = 0;
};
