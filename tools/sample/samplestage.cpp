/*
 * Applies creature changes to the shared world model and queues a record of them for the client
 * when inView says its map holds the place. The world is changed whether or not the client sees
 * it, so a later description starts from current data. Records and log lines pile up in order
 * until takeMessages and takeLog hand them over and empty the queues.
 */
#include <tools/sample/samplestage.h>

#include <algorithm>

namespace rec = fgs::records;

namespace {

// A server message's body stays well inside the frame's 16-bit size.
constexpr size_t kMessageBytes = 48000;
constexpr int kGroundFloor = 7;
constexpr int kUndergroundReach = 2;
constexpr int kLastFloor = 15;
// The stack position that puts a thing where the client's own stack order puts it.
constexpr uint8_t kStackByOrder = 255;

} // namespace

SampleStage::SampleStage(const fgs::SessionConfig& config, SampleMap& map) : m_config(config), m_map(map) {}

bool SampleStage::inView(const fgs::WorldPosition& position) const
{
    const int cz = m_centre.z;
    // With the centre on floor 7 or above, floors 0 to 7 are seen. Below ground it is two floors
    // either way, stopping at 15: centre 8 gives 6 to 10, centre 14 gives 12 to 15.
    const bool floorSeen = cz <= kGroundFloor ? position.z >= 0 && position.z <= kGroundFloor
                                              : position.z >= cz - kUndergroundReach &&
                                                    position.z <= std::min(cz + kUndergroundReach, kLastFloor);
    if(!floorSeen)
        return false;
    // A floor above the centre's is drawn shifted down and right by one tile per floor.
    const int shift = position.z - cz;
    // With the centre on 7, a position at x 100 on floor 6 has shift -1 and is compared as x 99.
    const int x = position.x + shift;
    const int y = position.y + shift;
    return x >= m_centre.x - m_range.left && x <= m_centre.x + m_range.right && y >= m_centre.y - m_range.top &&
           y <= m_centre.y + m_range.bottom;
}

void SampleStage::addCreature(const fgs::WorldPosition& at, fgs::WorldCreature creature,
                              const sampleworld::OutfitColors& colors)
{
    creature.head = colors.head;
    creature.body = colors.body;
    creature.legs = colors.legs;
    creature.feet = colors.feet;
    world().addCreature(at, creature);
}

std::vector<std::string> SampleStage::takeMessages()
{
    std::vector<std::string> messages;
    for(const std::string& record : m_records) {
        // A record is never split: one longer than the limit gets a message of its own. With no
        // records waiting the result is empty, not one empty message.
        if(messages.empty() || messages.back().size() + record.size() > kMessageBytes)
            messages.emplace_back();
        messages.back() += record;
    }
    m_records.clear();
    return messages;
}

std::vector<std::string> SampleStage::takeLog()
{
    std::vector<std::string> lines;
    lines.swap(m_log);
    return lines;
}

void SampleStage::moveCreature(uint32_t id, const fgs::WorldPosition& from, const fgs::WorldPosition& to)
{
    world().moveCreature(id, to);
    // Both ends are tested against the same centre, so the caller must pass the old position; the
    // world has already moved the creature.
    const bool wasSeen = inView(from);
    const bool isSeen = inView(to);
    if(wasSeen && isSeen) {
        send(rec::creatureMove(rec::reference(id), to));
    } else if(wasSeen) {
        send(rec::tileRemoveThing(rec::reference(id)));
    } else if(isSeen) {
        // An arriving creature needs its full description, not just a reference; if the world has
        // no such creature, nothing is sent.
        if(const fgs::WorldCreature* creature = world().creature(id))
            send(
                rec::tileAddThing(m_config, to, kStackByOrder, rec::creatureDescription(m_config, *creature, m_known)));
    }
}

void SampleStage::turnCreature(uint32_t id, const fgs::WorldPosition& at, uint8_t direction)
{
    world().turnCreature(id, direction);
    if(inView(at))
        send(rec::tileTransformThing(rec::reference(id), rec::creatureTurn(m_config, id, direction)));
}
