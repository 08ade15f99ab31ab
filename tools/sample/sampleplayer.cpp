/*
 * Turns the player's steps into changes of the world model and the records that show them to the
 * client. A single step goes straight to walk(), while an auto-walk is queued and tick() feeds it
 * to walk() piece by piece. walk() ends in a refusal, a plain move or a floor change; the last two
 * update the model and m_position first and then let bringViewToPlayer() close the gap between the
 * stage's centre and the player. sendLogin() belongs before the first step, because it sets the
 * centre those view moves start from.
 */
#include <tools/sample/sampleplayer.h>

#include <cstdlib>
#include <string>

#include <tools/net/fakegameserver/playerrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>
#include <tools/sample/sampledirections.h>
#include <tools/sample/sampleworld.h>

namespace rec = fgs::records;

namespace {

// The map move records by the way the view's centre moves.
constexpr uint8_t kMoveNorth = 101;
constexpr uint8_t kMoveEast = 102;
constexpr uint8_t kMoveSouth = 103;
constexpr uint8_t kMoveWest = 104;

// The client's auto-walk path bytes 1 to 8 by the direction they stand for.
constexpr int kPathDirections[8] = {1, 4, 0, 7, 3, 6, 2, 5};

std::string where(const fgs::WorldPosition& p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
}

} // namespace

SamplePlayer::SamplePlayer(SampleStage& stage, const fgs::WorldPosition& start) : m_stage(stage), m_position(start)
{
    m_stage.addCreature(start, {.id = kId, .kind = 0, .name = kName, .lookType = sampleworld::kHeroLookType},
                        sampleworld::kHeroColors);
}

void SamplePlayer::sendLogin()
{
    const fgs::SessionConfig& config = m_stage.config();
    m_stage.setCentre(m_position);
    m_stage.send(rec::mapDescription(config, m_stage.world(), m_position, m_stage.range(), m_stage.known()));
    rec::PlayerStats stats;
    stats.health = 185;
    stats.maxHealth = 200;
    stats.mana = 45;
    stats.maxMana = 60;
    m_stage.send(rec::playerStats(config, stats));
    m_stage.send(rec::playerSkills(config, {{12, 12, 40}, {15, 15, 10}, {11, 11, 70}, {13, 13, 0}, {10, 10, 55}}));
}

void SamplePlayer::walk(int direction)
{
    // Stairs are looked up before blockers, so what lies on the stairs tile itself doesn't stop
    // the step; only a blocker at the place they lead to does, and the refusal then names that
    // place.
    const fgs::WorldPosition to = sampledirections::step(m_position, direction);
    // The client turns the player itself, for a step and for a refusal alike.
    m_stage.world().turnCreature(kId, sampledirections::facing(direction));
    if(const std::optional<fgs::WorldPosition> target = m_stage.map().stairs(to)) {
        if(const char* what = m_stage.map().blocker(*target))
            refuse(direction, *target, what);
        else
            changeFloor(*target);
        return;
    }
    if(const char* what = m_stage.map().blocker(to)) {
        refuse(direction, to, what);
        return;
    }
    moveTo(to);
}

void SamplePlayer::autoWalk(const std::vector<int>& pathBytes, uint64_t nowMs)
{
    // A new auto-walk replaces what is left of the old one.
    m_path.clear();
    for(int step : pathBytes) {
        // A byte outside 1 to 8 ends the path but keeps the steps before it: 3, 5, 9, 1 queues the
        // directions 0 and 3.
        if(step < 1 || step > 8)
            break;
        m_path.push_back(kPathDirections[step - 1]);
    }
    // Making the step due now lets the tick below take it at once, even if the previous auto-walk
    // had set a later time.
    m_nextStepMs = nowMs;
    tick(nowMs);
}

void SamplePlayer::turn(uint8_t direction)
{
    // Creatures face four ways only, so the diagonal numbers 4 to 7 are ignored here.
    if(direction > 3)
        return;
    m_stage.turnCreature(kId, m_position, direction);
    m_stage.log(std::string("player turned ") + sampledirections::name(direction));
}

void SamplePlayer::tick(uint64_t nowMs)
{
    if(m_path.empty() || nowMs < m_nextStepMs)
        return;
    const int direction = m_path.front();
    // The step leaves the queue before walk() runs, because a refusal clears the queue and popping
    // from an empty deque is undefined.
    m_path.pop_front();
    m_nextStepMs = nowMs + kAutoStepMs;
    walk(direction);
}

void SamplePlayer::refuse(int direction, const fgs::WorldPosition& to, const char* what)
{
    // The remaining steps were planned from a tile the player didn't reach, so they go too.
    m_path.clear();
    m_stage.send(rec::cancelWalk(static_cast<uint8_t>(direction)));
    m_stage.log(std::string("step refused ") + sampledirections::name(direction) + " into " + what + " at " +
                where(to));
}

void SamplePlayer::moveTo(const fgs::WorldPosition& to)
{
    m_stage.world().moveCreature(kId, to);
    // Set before bringViewToPlayer(), which takes m_position as its goal; otherwise the view would
    // stay where it was.
    m_position = to;
    m_stage.send(rec::creatureMove(rec::reference(kId), to));
    bringViewToPlayer();
    m_stage.log("player at " + where(to));
}

void SamplePlayer::changeFloor(const fgs::WorldPosition& to)
{
    // Kept because m_position is overwritten below, and the difference in z picks the record to
    // send.
    const fgs::WorldPosition from = m_position;
    m_stage.world().moveCreature(kId, to);
    m_position = to;
    m_stage.send(rec::creatureMove(rec::reference(kId), to));
    const fgs::WorldPosition centre = m_stage.centre();
    const fgs::SessionConfig& config = m_stage.config();
    if(std::abs(to.z - from.z) != 1) {
        // Not a neighbouring floor: the whole view anew.
        m_stage.setCentre(to);
        m_stage.send(rec::mapDescription(config, m_stage.world(), to, m_stage.range(), m_stage.known()));
    } else if(to.z > from.z) {
        // The client's centre goes one floor down and a tile up and left, where the floor's
        // view lines up with the one above.
        m_stage.send(rec::floorChangeDown(config, m_stage.world(), centre, m_stage.range(), m_stage.known()));
        // The record above is built from the old centre, so the new one is stored afterwards.
        // Going from 100,100,7 to 100,101,8 puts the centre at 99,99,8, and bringViewToPlayer()
        // then adds one move east and two south.
        m_stage.setCentre({centre.x - 1, centre.y - 1, centre.z + 1});
    } else {
        m_stage.send(rec::floorChangeUp(config, m_stage.world(), centre, m_stage.range(), m_stage.known()));
        // The mirror case: from 100,101,8 up to 100,100,7 the centre becomes 101,102,7, which
        // leaves one move west and two north.
        m_stage.setCentre({centre.x + 1, centre.y + 1, centre.z - 1});
    }
    bringViewToPlayer();
    m_stage.log(std::string("floor change ") + (to.z > from.z ? "down" : "up") + " to " + where(to));
}

void SamplePlayer::bringViewToPlayer()
{
    const fgs::SessionConfig& config = m_stage.config();
    // Each pass shifts the centre by one tile, first along x until it matches and then along y, so
    // the loop ends. A straight step takes one map move and a diagonal one takes two.
    while(m_stage.centre() != m_position) {
        fgs::WorldPosition centre = m_stage.centre();
        uint8_t opcode = 0;
        if(centre.x != m_position.x) {
            opcode = centre.x < m_position.x ? kMoveEast : kMoveWest;
            centre.x += centre.x < m_position.x ? 1 : -1;
        } else if(centre.y != m_position.y) {
            opcode = centre.y < m_position.y ? kMoveSouth : kMoveNorth;
            centre.y += centre.y < m_position.y ? 1 : -1;
        } else {
            // Another floor: only a whole description gets there.
            m_stage.setCentre(m_position);
            m_stage.send(rec::mapDescription(config, m_stage.world(), m_position, m_stage.range(), m_stage.known()));
            return;
        }
        // The record is given the centre from before the shift, so the stage's centre may only be
        // updated after it is built.
        m_stage.send(rec::mapMove(config, m_stage.world(), opcode, m_stage.centre(), m_stage.range(), m_stage.known()));
        m_stage.setCentre(centre);
    }
}
