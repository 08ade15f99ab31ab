#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fgs {

// A map coordinate of the server's world.
struct WorldPosition
{
    int x = 0;
    int y = 0;
    int z = 7;

    bool operator<(const WorldPosition& other) const { return std::tie(z, y, x) < std::tie(other.z, other.y, other.x); }
    bool operator==(const WorldPosition& other) const = default;
};

// An item as the server describes it. The server knows nothing of appearances: whether a
// count follows, and whether the animation byte does, is written down with the item.
struct WorldItem
{
    WorldItem() = default;
    WorldItem(uint16_t id, int count = -1, bool animated = false) : id(id), count(count), animated(animated) {}

    uint16_t id = 0;
    int count = -1; // -1: no count on the wire
    bool animated = false;
    uint8_t rarity = 255;
    std::string tooltip;
};

struct WorldCreature
{
    uint32_t id = 0;
    uint8_t kind = 1; // 0 player, 1 monster, 2 NPC
    std::string name;
    uint8_t healthPercent = 100;
    uint8_t direction = 2;
    uint16_t lookType = 128;
    uint8_t head = 0, body = 0, legs = 0, feet = 0, addons = 0;
    uint16_t mount = 0;
    uint8_t lightIntensity = 0;
    uint8_t lightColor = 0;
    uint16_t speed = 220;
    uint8_t skull = 0;
    uint8_t shield = 0;
    bool impassable = true;
};

// One entry of a tile's stack: an item or the id of a creature of the world.
struct WorldThing
{
    WorldItem item;
    uint32_t creatureId = 0; // not 0: a creature
};

// The server's picture of the world: the stack of every tile that holds something, and the
// creatures by id. The record builders describe it to the client.
class WorldModel
{
public:
    void addItem(const WorldPosition& position, const WorldItem& item);
    void addCreature(const WorldPosition& position, const WorldCreature& creature);
    void clearTile(const WorldPosition& position) { m_tiles.erase(position); }
    // Takes a creature off its tile and puts it on top of another.
    void moveCreature(uint32_t id, const WorldPosition& to);
    void turnCreature(uint32_t id, uint8_t direction);

    // The tile's stack, bottom first; empty when nothing is there.
    const std::vector<WorldThing>& tile(const WorldPosition& position) const;
    const WorldCreature* creature(uint32_t id) const;
    const std::map<WorldPosition, std::vector<WorldThing>>& tiles() const { return m_tiles; }

private:
    std::map<WorldPosition, std::vector<WorldThing>> m_tiles;
    std::map<uint32_t, WorldCreature> m_creatures;
};

// The creatures a client has been told about: the first description of one is new (97), the
// later ones known (98).
using KnownCreatures = std::set<uint32_t>;

} // namespace fgs
