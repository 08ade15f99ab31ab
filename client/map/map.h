#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

#include <client/map/light.h>
#include <client/map/mappathfinding.h>
#include <client/map/position.h>
#include <client/map/tile.h>
#include <client/map/tileblock.h>
#include <client/map/tilefloor.h>
#include <client/objects/animatedtext.h>
#include <client/objects/statictext.h>
#include <client/map/mapview.h>
#include <framework/stdext/color.h>
#include <framework/stdext/size.h>

// How far the aware area reaches from the centre, in tiles.
struct AwareRange
{
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;

    constexpr bool operator==(const AwareRange& other) const = default;
};

// The attribute codes of the map file that the map keeps.
enum MapAttr : uint8 {
    MapAttrDescription = 1,
    MapAttrSpawnFile = 11,
    MapAttrHouseFile = 13,
    MapAttrWidth = 129,
    MapAttrHeight = 130,
};

/// The client's picture of the world around the player: tiles by floor in 32 x 32 blocks, the
/// known creatures, missiles, texts, the views that draw it, zones, light, the map-file
/// attributes, and the centre with the aware range around it. Every tile change is announced
/// to the views in registration order, then to the minimap.
class Map
{
public:
    static constexpr int kFloors = 16;
    static constexpr AwareRange kDefaultAwareRange{6, 9, 7, 8};
    // A server can send missiles and texts faster than they go by themselves (a missile across
    // the map flies for hours): past these the oldest of its list makes room for the new one.
    static constexpr size_t kMaxMissilesPerFloor = 256;
    static constexpr size_t kMaxAnimatedTexts = 256;
    static constexpr size_t kMaxStaticTexts = 256;

    Map();
    // It remembers one of its own blocks by address.
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    void init();
    void terminate();
    void clean();
    void cleanDynamicThings();
    void cleanTexts();

    void addMapView(const MapViewPtr& view) { m_mapViews.push_back(view); }
    void removeMapView(const MapViewPtr& view);
    size_t getMapViewCount() const { return m_mapViews.size(); }
    void notifyTileUpdate(const Position& pos);
    // Between the two, the updates of one tile are held back and told once at the release: a
    // tile that is described thing by thing tells its views and the minimap once.
    void holdTileUpdates(const Position& pos);
    // The caller that still holds the tile at the held position may hand it over, which spares
    // looking it up again; it must be the tile the map has there.
    void releaseTileUpdates(const TilePtr& heldTile = nullptr);

    // Tiles; the null tile for positions off the map or without a tile.
    const TilePtr& getTile(const Position& pos);
    const TilePtr& getOrCreateTile(const Position& pos);
    const TilePtr& createTile(const Position& pos);
    void cleanTile(const Position& pos);
    // cleanTile, giving the tile it leaves in place (the held tile of a description stays for
    // the things that follow); null when it dropped the tile or found none.
    const TilePtr& cleanAndGetTile(const Position& pos);
    // cleanTile for `count` tiles from `first` on towards the south; a stretch without tiles
    // costs one look-up per block, not one per tile.
    void cleanTiles(const Position& first, int count);
    std::vector<TilePtr> getTiles(int floor = -1);
    bool isLookPossible(const Position& pos);
    bool isCovered(const Position& pos, int firstFloor = 0);
    bool isCompletelyCovered(const Position& pos, int firstFloor = 0);

    // Things.
    void addThing(const ThingPtr& thing, const Position& pos, int stackPos = -1);
    bool removeThing(const ThingPtr& thing);
    ThingPtr getThing(const Position& pos, int stackPos);
    bool removeThingByPos(const Position& pos, int stackPos);
    void colorizeThing(const ThingPtr& thing, const Color& color);
    void removeThingColor(const ThingPtr& thing) { colorizeThing(thing, Color(0, 0, 0, 0)); }
    std::map<Position, ItemPtr> findItemsById(uint16 id, uint32 max);
    StaticTextPtr getStaticText(const Position& pos);
    const std::vector<ThingPtr>& getFloorMissiles(int z) const { return m_floorMissiles[z]; }
    const std::vector<AnimatedTextPtr>& getAnimatedTexts() const { return m_animatedTexts; }
    const std::vector<StaticTextPtr>& getStaticTexts() const { return m_staticTexts; }

    // Creatures.
    void addCreature(const CreaturePtr& creature);
    CreaturePtr getCreatureById(uint32 id);
    void removeCreatureById(uint32 id);
    std::vector<CreaturePtr> getSpectators(const Position& pos, bool multiFloor);
    std::vector<CreaturePtr> getCreaturesInSight(const Position& pos, bool multiFloor);
    std::vector<CreaturePtr> getCreaturesInRange(const Position& pos, bool multiFloor, int xRange, int yRange);
    std::vector<CreaturePtr> getCreaturesInArea(const Position& pos, bool multiFloor, int minX, int maxX, int minY,
                                                int maxY);

    // A walking route on the start's floor: live tiles decide inside the aware area, the
    // minimap's memory outside it. The directions are empty unless the result is PathFound.
    std::tuple<std::vector<Qzc::Direction>, Qzc::PathFindResult> findPath(const Position& start, const Position& goal,
                                                                          int maxComplexity, int flags);

    // The centre and the aware area around it.
    void setCentralPosition(const Position& pos);
    const Position& getCentralPosition() const { return m_centralPosition; }
    void resetAwareRange() { setAwareRange(kDefaultAwareRange); }
    void setAwareRange(const AwareRange& range);
    const AwareRange& getAwareRange() const { return m_awareRange; }
    bool isAwareOfPosition(const Position& pos) const;
    int getFirstAwareFloor() const;
    int getLastAwareFloor() const;
    // What lies outside the aware area goes when the centre moves. A server that never moves
    // it could still have the map make tiles anywhere, each with a block of 32 x 32 slots, and
    // keep them. Once more tiles or blocks were made since the last sweep than twice what the
    // default aware area holds, this sweeps at once (removeUnawareThings), unless the session
    // keeps tiles out of range. The protocol calls it between records, where nothing is being
    // placed.
    static constexpr int kMaxTilesMadeUnswept = 4096;
    static constexpr int kMaxBlocksMadeUnswept = 64;
    // A creature stays known after it left its tile, and a server can announce creatures
    // without end. The sweep forgets the longest known of those on no tile past this many
    // (never the local player); it looks once the table grew by a sixteenth of it since.
    static constexpr size_t kMaxKnownCreaturesOffTiles = 4096;
    void sweepWhenGrown();

    // Zones, animations and ghost mode.
    void setShowZone(tileflags_t zone, bool show);
    void setShowZones(bool show);
    bool showZones() const { return m_shownZones != 0; }
    bool showZone(tileflags_t zone) const { return (m_shownZones & zone) == zone; }
    void setZoneColor(tileflags_t zone, const Color& color);
    Color getZoneColor(tileflags_t zone) const;
    void setZoneOpacity(float opacity) { m_zoneOpacity = opacity; }
    float getZoneOpacity() const { return m_zoneOpacity; }
    void setShowAnimations(bool show) { m_showAnimations = show; }
    bool isShowingAnimations() const { return m_showAnimations; }
    void setForceShowAnimations(bool) {}
    bool isForcingAnimations() const { return true; }
    void beginGhostMode(float opacity);
    void endGhostMode();

    void setLight(const Light& light) { m_light = light; }
    const Light& getLight() const { return m_light; }

    // The map files (mapqzbm.cpp, mapqzcm.cpp); failures are logged.
    void loadQzbm(const std::string& fileName);
    void saveQzbm(const std::string& fileName);
    bool loadQzcm(const std::string& fileName);
    void saveQzcm(const std::string& fileName);

    // Map-file attributes.
    void setDescription(const std::string& description) { m_attributes[MapAttrDescription] = description; }
    std::vector<std::string> getDescriptions() const;
    void clearDescriptions() { m_attributes.erase(MapAttrDescription); }
    void setSpawnFile(const std::string& file) { m_attributes[MapAttrSpawnFile] = file; }
    std::string getSpawnFile() const { return textAttribute(MapAttrSpawnFile); }
    void setHouseFile(const std::string& file) { m_attributes[MapAttrHouseFile] = file; }
    std::string getHouseFile() const { return textAttribute(MapAttrHouseFile); }
    void setWidth(uint16 width) { m_attributes[MapAttrWidth] = width; }
    void setHeight(uint16 height) { m_attributes[MapAttrHeight] = height; }
    Size getSize() const;

    std::unordered_map<Position, std::string>& getWaypoints() { return m_waypoints; }

private:
    using Attribute = std::variant<std::string, uint16>;

    std::string textAttribute(MapAttr attr) const;
    uint16 numberAttribute(MapAttr attr) const;
    // The block that holds pos (on the map), null when it has none; the second creates it.
    TileBlock* findBlock(const Position& pos);
    void cleanTileThings(TileBlock& block, const Position& pos);
    void dropSpeechAt(const Position& pos);
    // Takes the picked static texts off their list (no removeThing, no announcement) and lets
    // them go: a dropped text's pending expiry no longer holds it.
    void dropStaticTextsIf(const std::function<bool(const StaticText&)>& drop);
    void eraseEmptiedTile(const Position& pos);
    // Tells the views, then the minimap, of a change of the tile at pos (null when none is).
    void announceTileUpdate(const Position& pos, const TilePtr& tile);
    TileBlock& getOrCreateBlock(const Position& pos);
    // Blocks are dropped: the remembered one may be among them.
    void forgetLastBlock() { m_lastBlock = {}; }
    void addMissile(const ThingPtr& missile, int z);
    void addAnimatedText(const AnimatedTextPtr& text, const Position& pos);
    // False when an earlier text at pos took the new one's message.
    bool mergeStaticText(const StaticTextPtr& text, const Position& pos);
    void removeUnawareThings();
    void forgetCreaturesOffTiles();
    void forcePlayerPosition();

    std::array<TileFloor, kFloors> m_floors;
    // The last block found: a tile's description and the views' scans ask for the same block
    // tile after tile. A block stays where it is until it is erased, whatever the floor adds.
    struct LastBlock
    {
        int z = -1;
        uint32 key = 0;
        TileBlock* block = nullptr;
    };
    LastBlock m_lastBlock;
    std::unordered_map<uint32, CreaturePtr> m_knownCreatures;
    std::array<std::vector<ThingPtr>, kFloors> m_floorMissiles;
    std::vector<AnimatedTextPtr> m_animatedTexts;
    std::vector<StaticTextPtr> m_staticTexts;
    std::vector<MapViewPtr> m_mapViews;
    std::optional<Position> m_heldUpdatesPos;
    bool m_updateHeld = false;
    // The held tile was emptied and stays for the things that follow; it goes at the release
    // if none came.
    bool m_heldTileEmptied = false;
    // Made since removeUnawareThings last ran.
    int m_tilesMadeUnswept = 0;
    int m_blocksMadeUnswept = 0;
    // The size of the known creatures past which the sweep looks for some to forget.
    size_t m_knownCreaturesToSweep = kMaxKnownCreaturesOffTiles;
    std::unordered_map<Position, std::string> m_waypoints;
    bool m_showAnimations = false;
    uint32 m_shownZones = 0;
    std::map<tileflags_t, Color> m_zoneColors;
    float m_zoneOpacity = 1.0f;
    Light m_light{0, 215};
    Position m_centralPosition;
    std::map<uint8, Attribute> m_attributes;
    AwareRange m_awareRange;
};

extern Map g_map;
