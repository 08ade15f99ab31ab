/*
 * Tries one random step per period and takes it only when the target is inside the area and free,
 * so the monster stands still for some periods.
 */
#include <tools/sample/samplemonster.h>

#include <tools/sample/sampledirections.h>
#include <tools/sample/sampleworld.h>

SampleMonster::SampleMonster(SampleStage& stage, const fgs::WorldPosition& start, const fgs::WorldPosition& areaMin,
                             const fgs::WorldPosition& areaMax)
    : m_stage(stage), m_areaMin(areaMin), m_areaMax(areaMax), m_position(start)
{
    m_stage.addCreature(m_position, {.id = kId, .kind = 1, .name = kName, .lookType = sampleworld::kMonsterLookType},
                        sampleworld::kMonsterColors);
}

void SampleMonster::tick(uint64_t nowMs)
{
    if(nowMs < m_nextStepMs)
        return;
    // Set before the checks, so a rejected direction also costs a full period. Counting from nowMs
    // avoids catching up: a late tick at 1600 makes the next one due at 3100.
    m_nextStepMs = nowMs + kStepMs;
    const int direction = static_cast<int>(m_random() % 4);
    const fgs::WorldPosition to = sampledirections::step(m_position, direction);
    if(to.x < m_areaMin.x || to.x > m_areaMax.x || to.y < m_areaMin.y || to.y > m_areaMax.y ||
       m_stage.map().blocker(to))
        return;
    m_stage.world().turnCreature(kId, sampledirections::facing(direction));
    // The old position is kept because the stage needs both ends of the move.
    const fgs::WorldPosition from = m_position;
    m_position = to;
    m_stage.moveCreature(kId, from, to);
}
