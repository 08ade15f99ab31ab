/*
 * Drives one villager from tick, which either greets a player close by or takes the next step of
 * the route. The villager keeps its own position and direction and passes changes on to the stage,
 * so the two must be updated together. Greeting is tried before the step timer is looked at, so
 * the villager turns to a near player at once and stands still while the player stays.
 */
#include <tools/sample/samplevillager.h>

#include <algorithm>
#include <cstdlib>

#include <tools/net/fakegameserver/talkrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>
#include <tools/sample/sampledirections.h>
#include <tools/sample/sampleplayer.h>
#include <tools/sample/sampleworld.h>

namespace rec = fgs::records;

namespace {

constexpr uint8_t kSay = 1;

int distance(const fgs::WorldPosition& a, const fgs::WorldPosition& b)
{
    // Counts a diagonal as one tile. Another floor gives 1000, well past kGoneRange, so a player
    // who takes the stairs counts as gone.
    return a.z != b.z ? 1000 : std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

} // namespace

SampleVillager::SampleVillager(SampleStage& stage, std::vector<fgs::WorldPosition> route)
    : m_stage(stage), m_route(std::move(route)), m_position(m_route.empty() ? fgs::WorldPosition{} : m_route.front())
{
    m_stage.addCreature(
        m_position,
        {.id = kId, .kind = 2, .name = kName, .direction = m_direction, .lookType = sampleworld::kVillagerLookType},
        sampleworld::kVillagerColors);
    // The villager already stands on position 0, so it heads for 1; a route of one position keeps
    // 0.
    m_next = m_route.size() > 1 ? 1 : 0;
}

void SampleVillager::tick(uint64_t nowMs, const fgs::WorldPosition& player)
{
    const int away = distance(m_position, player);
    if(away <= kGreetRange) {
        faceAndGreet(player);
        return;
    }
    // At distance 4 or 5 the villager walks on but m_greeted stays set, so a player hovering at
    // the edge of the greeting range is not greeted again.
    if(away >= kGoneRange)
        m_greeted = false;
    if(nowMs < m_nextStepMs)
        return;
    m_nextStepMs = nowMs + kStepMs;
    walkOn();
}

void SampleVillager::faceAndGreet(const fgs::WorldPosition& player)
{
    const uint8_t facing = sampledirections::towards(m_position, player);
    // On the villager's own tile there is no direction to face, so it keeps the old one.
    if(facing != m_direction && player != m_position) {
        m_direction = facing;
        m_stage.turnCreature(kId, m_position, facing);
    }
    if(m_greeted)
        return;
    m_greeted = true;
    rec::Talk talk;
    talk.name = kName;
    talk.mode = kSay;
    talk.fields = rec::Talk::Speaker;
    talk.position = m_position;
    talk.text = kGreeting;
    m_stage.send(rec::talk(m_stage.config(), talk));
    m_stage.send(rec::magicEffect(m_stage.config(), m_position, sampleworld::kSparkleEffectId));
    m_stage.log(std::string("villager greets ") + SamplePlayer::kName + ": \"" + kGreeting + "\"");
}

void SampleVillager::walkOn()
{
    if(m_route.empty())
        return;
    if(m_position == m_route[m_next])
        m_next = (m_next + 1) % m_route.size();
    const fgs::WorldPosition& goal = m_route[m_next];
    // A one-position route always ends here, as its goal is where the villager stands.
    if(goal == m_position || goal.z != m_position.z)
        return;
    // One axis per step, x before y, so the villager never moves diagonally.
    fgs::WorldPosition to = m_position;
    if(goal.x != m_position.x)
        to.x += goal.x > m_position.x ? 1 : -1;
    else
        to.y += goal.y > m_position.y ? 1 : -1;
    // Someone in the way: the villager waits for the next step.
    if(m_stage.map().blocker(to))
        return;
    m_direction = sampledirections::towards(m_position, to);
    // Only the world is told of this turn; no turn record goes out, just what moveCreature sends.
    m_stage.world().turnCreature(kId, m_direction);
    // A copy, because m_position is overwritten before moveCreature needs the old place.
    const fgs::WorldPosition from = m_position;
    m_position = to;
    m_stage.moveCreature(kId, from, to);
}
