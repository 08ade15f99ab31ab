#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <tools/net/fakegameserver/sessionconfig.h>
#include <tools/net/fakegameserver/worldmodel.h>

// Builders of the server's world records: area descriptions over a world model (opcodes 100 to
// 105, 190, 191), tile changes (106 to 109), creature updates, effects, missiles and the world
// light (130 to 149), and the aware-range change (51). Each returns one record, opcode first,
// shaped by the session's version and features.
namespace fgs::records {

// How far the client's aware area reaches from its centre.
struct ViewRange
{
    int top = 6;
    int right = 9;
    int bottom = 7;
    int left = 8;
};

// The wire forms shared by the records (no opcode).
std::string itemDescription(const SessionConfig& config, const WorldItem& item);
std::string outfitDescription(const SessionConfig& config, const WorldCreature& creature);
// New (97) the first time the client hears of the creature, known (98) afterwards.
std::string creatureDescription(const SessionConfig& config, const WorldCreature& creature, KnownCreatures& known);
std::string thingDescription(const SessionConfig& config, const WorldModel& world, const WorldThing& thing,
                             KnownCreatures& known);
// The turn of a creature the client knows, as a thing (for a transform).
std::string creatureTurn(const SessionConfig& config, uint32_t id, uint8_t direction, bool impassable = true);
// A thing already on the client's map: by position and stack position, or by creature id.
std::string reference(const WorldPosition& position, uint8_t stackPos);
std::string reference(uint32_t creatureId);

// The tiles of one floor's rectangle, in the client's reading order, with the empty-tile skip
// carried in and out (-1: no tile open yet).
struct AreaFloor
{
    int z;
    int offset;
};
std::string areaDescription(const SessionConfig& config, const WorldModel& world, int x, int y, int width, int height,
                            const std::vector<AreaFloor>& floors, KnownCreatures& known);
// The floors the client reads for a centre on floor z, with their offsets.
std::vector<AreaFloor> awareFloors(int z);

std::string mapDescription(const SessionConfig& config, const WorldModel& world, const WorldPosition& centre,
                           const ViewRange& range, KnownCreatures& known);
// 101 to 104: the step from the old centre; the position goes on the wire with feature 31.
std::string mapMove(const SessionConfig& config, const WorldModel& world, uint8_t opcode, const WorldPosition& from,
                    const ViewRange& range, KnownCreatures& known);
std::string floorChangeUp(const SessionConfig& config, const WorldModel& world, const WorldPosition& from,
                          const ViewRange& range, KnownCreatures& known);
std::string floorChangeDown(const SessionConfig& config, const WorldModel& world, const WorldPosition& from,
                            const ViewRange& range, KnownCreatures& known);
std::string updateTile(const SessionConfig& config, const WorldModel& world, const WorldPosition& position,
                       KnownCreatures& known);
std::string changeAwareRange(uint8_t xRange, uint8_t yRange);

std::string tileAddThing(const SessionConfig& config, const WorldPosition& position, uint8_t stackPos,
                         const std::string& thing);
std::string tileTransformThing(const std::string& reference, const std::string& thing);
std::string tileRemoveThing(const std::string& reference);
std::string creatureMove(const std::string& reference, const WorldPosition& to);

std::string worldLight(uint8_t intensity, uint8_t color);
std::string magicEffect(const SessionConfig& config, const WorldPosition& position, uint16_t effect);
std::string animatedText(const WorldPosition& position, uint8_t color, const std::string& text);
std::string distanceMissile(const WorldPosition& from, const WorldPosition& to, uint8_t missile);
std::string creatureMark(uint32_t id, uint8_t color);
std::string trappers(const std::vector<uint32_t>& ids);
std::string creatureHealth(uint32_t id, uint8_t healthPercent);
std::string creatureLight(uint32_t id, uint8_t intensity, uint8_t color);
std::string creatureOutfit(const SessionConfig& config, uint32_t id, const WorldCreature& look);
std::string creatureSpeed(const SessionConfig& config, uint32_t id, uint16_t baseSpeed, uint16_t speed);
std::string creatureSkull(uint32_t id, uint8_t skull);
std::string creatureShield(uint32_t id, uint8_t shield);
std::string creatureUnpass(uint32_t id, bool impassable);
struct CreatureMarkEntry
{
    uint32_t id;
    uint8_t kind;
    uint8_t color;
};
// Up to 1034 with a count (any number of entries); from 1035 exactly the first entry.
std::string creaturesMark(const SessionConfig& config, const std::vector<CreatureMarkEntry>& entries);
std::string playerHelpers(uint32_t id, uint16_t helpers);
std::string creatureType(uint32_t id, uint8_t type);

} // namespace fgs::records
