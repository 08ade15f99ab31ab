#pragma once

#include <vector>

#include <client/map/minimaptile.h>
#include <client/map/position.h>
#include <client/map/tilearray.h>
#include <client/objects/effect.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/point.h>

class Creature;
class Item;
class LightView;
class Tile;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
using ItemPtr = stdext::shared_object_ptr<Item>;
using TilePtr = stdext::shared_object_ptr<Tile>;

// Bits of a tile's flag word that tiles and the map give a meaning.
enum tileflags_t : uint32 {
    TILESTATE_NONE = 0,
    TILESTATE_PROTECTIONZONE = 1 << 0,
    TILESTATE_TRASHED = 1 << 1,
    TILESTATE_OPTIONALZONE = 1 << 2,
    TILESTATE_NOLOGOUT = 1 << 3,
    TILESTATE_HARDCOREZONE = 1 << 4,
    TILESTATE_REFRESH = 1 << 5,
    TILESTATE_HOUSE = 1 << 6,
    TILESTATE_TRANSLUECENT_LIGHT = 1 << 23,
    TILESTATE_LAST = 1 << 24,
};

// What a frame tells tiles and things to draw. Scripts may store other bits; they mean nothing.
namespace Qzc {
enum DrawFlags : int {
    DrawGround = 1,
    DrawGroundBorders = 2,
    DrawOnBottom = 4,
    DrawOnTop = 8,
    DrawItems = 16,
    DrawCreatures = 32,
    DrawEffects = 64,
    DrawMissiles = 128,
    DrawAnimations = 2048,
    DrawHealthBars = 4096,
    DrawNames = 8192,
    DrawManaBar = 32768,
};
} // namespace Qzc

/// One square of the map: the stack of things on it (index 0 the bottom), the effects playing
/// on it, the creatures walking onto it, its flag word and selection mark. A stack never holds
/// more than 10 things; effects and walkers are refused past 255.
class Tile : public LuaObject
{
public:
    static constexpr int kMaxThings = 10;
    static constexpr int kMaxDrawElevation = 24;

    explicit Tile(const Position& position);
    ~Tile() override;

    void draw(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView = nullptr);

    void clean();
    void addWalkingCreature(const CreaturePtr& creature);
    void removeWalkingCreature(const CreaturePtr& creature);

    void addThing(const ThingPtr& thing, int stackPos);
    bool removeThing(const ThingPtr& thing);
    ThingPtr getThing(int stackPos);
    EffectPtr getEffect(uint16 id);
    bool hasThing(const ThingPtr& thing) { return m_things.find(thing) != -1; }
    int getThingStackPos(const ThingPtr& thing) { return m_things.find(thing); }
    int getThingCount() const { return m_things.size() + m_effects.size(); }
    int getEffectCount() const { return m_effects.size(); }

    ThingPtr getTopThing();
    ThingPtr getTopLookThing();
    ThingPtr getTopUseThing();
    CreaturePtr getTopCreature();
    ThingPtr getTopMoveThing();
    ThingPtr getTopMultiUseThing();

    const Position& getPosition() const { return m_position; }
    int getDrawElevation() const { return m_drawElevation; }
    std::vector<ItemPtr> getItems();
    std::vector<CreaturePtr> getCreatures();
    std::vector<CreaturePtr> getWalkingCreatures() const;
    std::vector<ThingPtr> getThings() const { return m_things.toVector(); }
    ItemPtr getGround();
    int getGroundSpeed();
    // The colour's low byte, or MinimapTile::kNoColor when nothing on the tile has one.
    uint8 getMinimapColor();
    // What the minimap keeps of this tile: its colour, flags and ground speed.
    MinimapTile getMinimapTile();
    int getElevation();
    bool hasElevation(int elevation = 1) { return getElevation() >= elevation; }

    bool isWalkable(bool ignoreCreatures = false);
    bool isPathable();
    bool isFullGround();
    bool isFullyOpaque();
    bool isLookPossible();
    bool isClickable();
    bool isEmpty() const { return m_things.empty(); }
    bool isDrawable() const { return !m_things.empty() || !m_effects.empty() || !m_walkingCreatures.empty(); }
    bool isErasable() const;
    // Erasable, and nothing else tells it from a new tile of its position but its address.
    bool isLikeNew() const
    {
        return isErasable() && m_houseId == 0 && !m_selected && m_drawElevation == 0 && !hasFieldsTable();
    }
    bool hasCreature();
    bool hasOnlySingleTileThings();
    bool blocksUpperFloorsView(bool freeView = false);
    bool mustHookEast();
    bool mustHookSouth();
    bool isHouseTile() const { return m_houseId != 0 && (m_flags & TILESTATE_HOUSE) == TILESTATE_HOUSE; }

    void overwriteMinimapColor(uint8 color) { m_minimapColor = color; }
    void setFlags(uint32 flags) { m_flags = flags; }
    void setFlag(uint32 flag) { m_flags |= flag; }
    void remFlag(uint32 flag) { m_flags &= ~flag; }
    bool hasFlag(uint32 flag) const { return (m_flags & flag) == flag; }
    uint32 getFlags() const { return m_flags; }
    void setHouseId(uint32 houseId) { m_houseId = houseId; }
    uint32 getHouseId() const { return m_houseId; }

    void select() { m_selected = true; }
    void unselect() { m_selected = false; }
    bool isSelected() const { return m_selected; }

private:
    // None of ground, ground border, on-bottom and on-top.
    static bool isPlain(const ThingPtr& thing);
    // The index an automatic placement (stackPos 255 or negative) chooses.
    int automaticStackPos(const ThingPtr& thing, int stackPos);
    void updateTranslucentLightMark();
    void addElevation(ThingType* type);

    void drawGroundPass(const Point& lifted, float scaleFactor, int drawFlags, LightView* lightView);
    void drawItemsPass(const Point& dest, const Point& lifted, float scaleFactor, int drawFlags, LightView* lightView);
    void drawCorpseNeighbours(const Point& dest, float scaleFactor, int drawFlags, const Size& corpse);
    void drawCreaturesPass(const Point& dest, const Point& lifted, float scaleFactor, int drawFlags,
                           LightView* lightView);
    void drawEffectsPass(const Point& lifted, float scaleFactor, int drawFlags, LightView* lightView);
    void drawOnTopPass(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView);

    TileArray<CreaturePtr> m_walkingCreatures;
    TileArray<EffectPtr> m_effects;
    TileArray<ThingPtr> m_things;
    Position m_position;
    uint8 m_drawElevation = 0;
    uint8 m_minimapColor = 0;
    uint32 m_flags = 0;
    uint32 m_houseId = 0;
    bool m_selected = false;
};
