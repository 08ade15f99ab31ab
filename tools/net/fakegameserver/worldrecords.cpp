/*
 * Turns the world model into the byte records that show it to the client. Map descriptions, moves,
 * floor changes and tile updates all funnel into areaDescription, which walks tiles and writes
 * their things through thingDescription, down to an item or a creature with its outfit. The
 * session's features and client version choose which fields appear. The shared state is the
 * caller's set of known creatures: describing one adds it, so records have to be built in the
 * order in which they are sent. The remaining builders write an opcode and plain fields.
 */
#include <tools/net/fakegameserver/worldrecords.h>

#include <algorithm>

#include <tools/net/fakegameserver/bytes.h>

namespace fgs::records {

namespace {

constexpr int kMounts = 12;
constexpr int kTileLeadingValue = 13;
constexpr int kCreatureTypeByte = 14;
constexpr int kAnimatedItemByte = 15;
constexpr int kWideEffectId = 16;
constexpr int kExplicitMovePosition = 31;
constexpr int kMarkBytes = 41;
constexpr int kWideLookType = 42;
constexpr int kOutfitAddons = 44;
constexpr int kCreatureExtraByte = 54;
constexpr int kMaxSkip = 255;

ByteWriter record(uint8_t opcode)
{
    ByteWriter out;
    out.u8(opcode);
    return out;
}

ByteWriter& position(ByteWriter& out, const WorldPosition& p)
{
    return out.pos(p.x, p.y, p.z);
}

// Closes the open tile and tells how many empty tiles follow it: skip 3 gives the bytes 3 and 255.
void endTile(ByteWriter& out, int skip)
{
    out.u8(static_cast<uint32_t>(skip)).u8(0xFF);
}

// A floor change: the old centre with feature 31, then the floors that come into view.
std::string floorsAfterChange(const SessionConfig& config, const WorldModel& world, uint8_t opcode,
                              const WorldPosition& from, const std::vector<AreaFloor>& floors, const ViewRange& range,
                              KnownCreatures& known)
{
    ByteWriter out = record(opcode);
    if(config.has(kExplicitMovePosition))
        position(out, from);
    // The area is laid out around the old centre, and the floor offsets are counted from the old
    // floor to match. With no floors the record ends here.
    if(!floors.empty())
        out.raw(areaDescription(config, world, from.x - range.left, from.y - range.top, range.left + range.right + 1,
                                range.top + range.bottom + 1, floors, known));
    return out.bytes();
}

} // namespace

std::string itemDescription(const SessionConfig& config, const WorldItem& item)
{
    ByteWriter out;
    out.u16(item.id);
    if(config.has(kMarkBytes))
        out.u8(0);
    // A count of 0 is still written; only a negative one leaves the byte out.
    if(item.count >= 0)
        out.u8(static_cast<uint32_t>(item.count));
    if(config.has(kAnimatedItemByte) && item.animated)
        out.u8(0);
    out.u8(item.rarity).str(item.tooltip);
    return out.bytes();
}

std::string outfitDescription(const SessionConfig& config, const WorldCreature& creature)
{
    ByteWriter out;
    if(config.has(kWideLookType))
        out.u16(creature.lookType);
    else
        out.u8(creature.lookType);
    out.u8(creature.head).u8(creature.body).u8(creature.legs).u8(creature.feet);
    if(config.has(kOutfitAddons))
        out.u8(creature.addons);
    if(config.has(kMounts))
        out.u16(creature.mount);
    return out.bytes();
}

std::string creatureDescription(const SessionConfig& config, const WorldCreature& creature, KnownCreatures& known)
{
    ByteWriter out;
    // The insert doubles as the test: the first call for an id writes the long form with the name,
    // later calls write 98 and the id. Building a record without sending it would leave the
    // creature known here but not to the client.
    const bool isNew = known.insert(creature.id).second;
    if(isNew) {
        out.u16(97).u32(0).u32(creature.id);
        if(config.clientVersion > 909)
            out.u8(creature.kind);
        out.str(creature.name);
    } else {
        out.u16(98).u32(creature.id);
    }
    out.u8(creature.healthPercent).u8(creature.direction).raw(outfitDescription(config, creature));
    out.u8(creature.lightIntensity).u8(creature.lightColor).u16(creature.speed).u8(creature.skull).u8(creature.shield);
    // Only the long form has this byte; the other optional bytes below appear in both.
    if(config.has(kCreatureTypeByte) && isNew)
        out.u8(0);
    if(config.has(kMarkBytes))
        out.u8(creature.kind == 0 ? 0 : 1);
    if(config.has(kCreatureExtraByte))
        out.u8(0);
    if(config.has(kMarkBytes))
        out.u8(255).u16(0);
    if(config.clientVersion > 853)
        out.u8(creature.impassable ? 1 : 0);
    return out.bytes();
}

std::string thingDescription(const SessionConfig& config, const WorldModel& world, const WorldThing& thing,
                             KnownCreatures& known)
{
    // An id of 0 marks an item. A creature id the world does not hold adds no bytes, while its
    // tile is still written.
    if(thing.creatureId == 0)
        return itemDescription(config, thing.item);
    const WorldCreature* creature = world.creature(thing.creatureId);
    return creature ? creatureDescription(config, *creature, known) : std::string();
}

std::string creatureTurn(const SessionConfig& config, uint32_t id, uint8_t direction, bool impassable)
{
    ByteWriter out;
    out.u16(99).u32(id).u8(direction);
    if(config.clientVersion > 952)
        out.u8(impassable ? 1 : 0);
    return out.bytes();
}

std::string reference(const WorldPosition& p, uint8_t stackPos)
{
    ByteWriter out;
    return position(out, p).u8(stackPos).bytes();
}

std::string reference(uint32_t creatureId)
{
    return ByteWriter().u16(0xFFFF).u32(creatureId).bytes();
}

// Tiles are walked floor by floor, column by column, with y innermost. For four tiles in a column
// where only the second holds things, the first is opened though empty, the second closes it with
// 0 255 and writes its things, and the last two only raise skip, so the end writes 2 255.
std::string areaDescription(const SessionConfig& config, const WorldModel& world, int x, int y, int width, int height,
                            const std::vector<AreaFloor>& floors, KnownCreatures& known)
{
    ByteWriter out;
    // The count of empty tiles after the open tile; -1 before the first tile.
    int skip = -1;
    for(const AreaFloor& floor : floors) {
        for(int nx = 0; nx < width; ++nx) {
            for(int ny = 0; ny < height; ++ny) {
                // The offset shifts x and y alike: floor 6 seen from 7 has offset 1, so the tile
                // for (1000, 1000) is (1001, 1001).
                const WorldPosition p{x + nx + floor.offset, y + ny + floor.offset, floor.z};
                const std::vector<WorldThing>& stack = world.tile(p);
                // The run length has one byte, so at 255 an empty tile is not counted but opened
                // as a tile without things, and a new run starts from 0. Runs pass over column and
                // floor borders, since skip is not reset there.
                if(stack.empty() && skip >= 0 && skip < kMaxSkip) {
                    ++skip;
                    continue;
                }
                if(skip >= 0)
                    endTile(out, skip);
                if(config.has(kTileLeadingValue) && !stack.empty())
                    out.u16(0);
                for(const WorldThing& thing : stack)
                    out.raw(thingDescription(config, world, thing, known));
                skip = 0;
            }
        }
    }
    if(skip >= 0)
        endTile(out, skip);
    return out.bytes();
}

// For z above 7 the view spans two floors either way, cut at 15: z 8 gives 6 to 10, z 15 gives 13
// to 15. Otherwise it runs from 7 down to 0. The order is that of the tiles on the wire.
std::vector<AreaFloor> awareFloors(int z)
{
    std::vector<AreaFloor> floors;
    if(z > 7) {
        for(int nz = z - 2; nz <= std::min(z + 2, 15); ++nz)
            floors.push_back({nz, z - nz});
    } else {
        for(int nz = 7; nz >= 0; --nz)
            floors.push_back({nz, z - nz});
    }
    return floors;
}

std::string mapDescription(const SessionConfig& config, const WorldModel& world, const WorldPosition& centre,
                           const ViewRange& range, KnownCreatures& known)
{
    ByteWriter out = record(100);
    position(out, centre);
    out.raw(areaDescription(config, world, centre.x - range.left, centre.y - range.top, range.left + range.right + 1,
                            range.top + range.bottom + 1, awareFloors(centre.z), known));
    return out.bytes();
}

// Sends only the row or column that enters the view. With a range of 8 left, 9 right, 6 top and 7
// bottom, opcode 102 from (1000, 1000) moves the centre to x 1001 and describes x 1010, y 994 to
// 1007.
std::string mapMove(const SessionConfig& config, const WorldModel& world, uint8_t opcode, const WorldPosition& from,
                    const ViewRange& range, KnownCreatures& known)
{
    ByteWriter out = record(opcode);
    if(config.has(kExplicitMovePosition))
        position(out, from);
    WorldPosition to = from;
    const int width = range.left + range.right + 1;
    const int height = range.top + range.bottom + 1;
    int x = 0, y = 0, w = width, h = height;
    switch(opcode) {
    case 101:
        --to.y;
        x = to.x - range.left, y = to.y - range.top, h = 1;
        break;
    case 102:
        ++to.x;
        x = to.x + range.right, y = to.y - range.top, w = 1;
        break;
    case 103:
        ++to.y;
        x = to.x - range.left, y = to.y + range.bottom, h = 1;
        break;
    default:
        --to.x;
        x = to.x - range.left, y = to.y - range.top, w = 1;
        break;
    }
    out.raw(areaDescription(config, world, x, y, w, h, awareFloors(to.z), known));
    return out.bytes();
}

// Only floors that were not in view before are sent. From 8 to 7, floors 6 and 7 were already
// described, so 5 to 0 follow with offsets 3 to 8; deeper down one floor is added, such as 7 when
// going from 10 to 9. Starting from 7 or a smaller z adds nothing.
std::string floorChangeUp(const SessionConfig& config, const WorldModel& world, const WorldPosition& from,
                          const ViewRange& range, KnownCreatures& known)
{
    const int z = from.z - 1;
    std::vector<AreaFloor> floors;
    if(z == 7) {
        for(int nz = 5; nz >= 0; --nz)
            floors.push_back({nz, 8 - nz});
    } else if(z > 7) {
        floors.push_back({z - 2, 3});
    }
    return floorsAfterChange(config, world, 190, from, floors, range, known);
}

// From 7 to 8 the floors 8, 9 and 10 are new. Deeper, floor z + 2 is added, such as 11 when going
// from 8 to 9; from z 14 on that floor would lie past 15, so none is sent.
std::string floorChangeDown(const SessionConfig& config, const WorldModel& world, const WorldPosition& from,
                            const ViewRange& range, KnownCreatures& known)
{
    const int z = from.z + 1;
    std::vector<AreaFloor> floors;
    if(z == 8) {
        floors = {{8, -1}, {9, -2}, {10, -3}};
    } else if(z > 8 && z < 14) {
        floors.push_back({z + 2, -3});
    }
    return floorsAfterChange(config, world, 191, from, floors, range, known);
}

std::string updateTile(const SessionConfig& config, const WorldModel& world, const WorldPosition& p,
                       KnownCreatures& known)
{
    ByteWriter out = record(105);
    position(out, p);
    // One tile at offset 0; an empty one comes out as 0 255.
    return out.raw(areaDescription(config, world, p.x, p.y, 1, 1, {{p.z, 0}}, known)).bytes();
}

std::string changeAwareRange(uint8_t xRange, uint8_t yRange)
{
    return record(51).u8(xRange).u8(yRange).bytes();
}

std::string tileAddThing(const SessionConfig& config, const WorldPosition& p, uint8_t stackPos,
                         const std::string& thing)
{
    ByteWriter out = record(106);
    position(out, p);
    // Up to version 840 the stack position is left out; the thing arrives already encoded.
    if(config.clientVersion > 840)
        out.u8(stackPos);
    return out.raw(thing).bytes();
}

std::string tileTransformThing(const std::string& ref, const std::string& thing)
{
    return record(107).raw(ref).raw(thing).bytes();
}

std::string tileRemoveThing(const std::string& ref)
{
    return record(108).raw(ref).bytes();
}

std::string creatureMove(const std::string& ref, const WorldPosition& to)
{
    ByteWriter out = record(109).raw(ref);
    return position(out, to).bytes();
}

std::string worldLight(uint8_t intensity, uint8_t color)
{
    return record(130).u8(intensity).u8(color).bytes();
}

std::string magicEffect(const SessionConfig& config, const WorldPosition& p, uint16_t effect)
{
    ByteWriter out = record(131);
    position(out, p);
    if(config.has(kWideEffectId))
        out.u16(effect);
    else
        out.u8(effect);
    return out.bytes();
}

std::string animatedText(const WorldPosition& p, uint8_t color, const std::string& text)
{
    ByteWriter out = record(132);
    position(out, p);
    return out.u8(color).str(text).bytes();
}

std::string distanceMissile(const WorldPosition& from, const WorldPosition& to, uint8_t missile)
{
    ByteWriter out = record(133);
    position(out, from);
    position(out, to);
    return out.u8(missile).bytes();
}

std::string creatureMark(uint32_t id, uint8_t color)
{
    return record(134).u32(id).u8(color).bytes();
}

std::string trappers(const std::vector<uint32_t>& ids)
{
    ByteWriter out = record(135);
    out.u8(static_cast<uint32_t>(ids.size()));
    for(uint32_t id : ids)
        out.u32(id);
    return out.bytes();
}

std::string creatureHealth(uint32_t id, uint8_t healthPercent)
{
    return record(140).u32(id).u8(healthPercent).bytes();
}

std::string creatureLight(uint32_t id, uint8_t intensity, uint8_t color)
{
    return record(141).u32(id).u8(intensity).u8(color).bytes();
}

std::string creatureOutfit(const SessionConfig& config, uint32_t id, const WorldCreature& look)
{
    return record(142).u32(id).raw(outfitDescription(config, look)).bytes();
}

std::string creatureSpeed(const SessionConfig& config, uint32_t id, uint16_t baseSpeed, uint16_t speed)
{
    ByteWriter out = record(143).u32(id);
    if(config.clientVersion > 1058)
        out.u16(baseSpeed);
    return out.u16(speed).bytes();
}

std::string creatureSkull(uint32_t id, uint8_t skull)
{
    return record(144).u32(id).u8(skull).bytes();
}

std::string creatureShield(uint32_t id, uint8_t shield)
{
    return record(145).u32(id).u8(shield).bytes();
}

std::string creatureUnpass(uint32_t id, bool impassable)
{
    return record(146).u32(id).u8(impassable ? 1 : 0).bytes();
}

std::string creaturesMark(const SessionConfig& config, const std::vector<CreatureMarkEntry>& entries)
{
    ByteWriter out = record(147);
    // Above 1034 the record has no count and holds at most one entry, so of two entries only the
    // first is written; up to 1034 both go out behind a count of 2.
    size_t count = entries.empty() ? 0 : 1;
    if(config.clientVersion <= 1034) {
        count = entries.size();
        out.u8(static_cast<uint32_t>(count));
    }
    for(size_t i = 0; i < count; ++i)
        out.u32(entries[i].id).u8(entries[i].kind).u8(entries[i].color);
    return out.bytes();
}

std::string playerHelpers(uint32_t id, uint16_t helpers)
{
    return record(148).u32(id).u16(helpers).bytes();
}

std::string creatureType(uint32_t id, uint8_t type)
{
    return record(149).u32(id).u8(type).bytes();
}

} // namespace fgs::records
