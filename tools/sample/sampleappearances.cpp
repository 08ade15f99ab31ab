/*
 * Assembles the sample's items, creatures, effects and missiles and returns the appearance file
 * together with its sprite file. One Sheet passes through all the add functions: each paints
 * canvases, appends their sprites to the plan, and notes their ids and attributes in the file
 * structure. The ids are positions in the plan, so both results must come from the same Sheet, and
 * sprites already in the plan must not be moved or removed. The arena's looks follow the sample's
 * own things, and the two files are built last.
 */
#include <tools/sample/sampleappearances.h>

#include <functional>

#include <tools/arena/content/arenalooks.h>
#include <tools/sample/arenalookart.h>
#include <tools/sample/arenatileart.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>
#include <tools/sample/buildingart.h>
#include <tools/sample/creatureart.h>
#include <tools/sample/groundart.h>
#include <tools/sample/natureart.h>
#include <tools/sample/sampleworld.h>
#include <tools/sample/thingart.h>

namespace sampleworld {

using sampleart::PixelCanvas;

namespace {

// Attribute codes of a version 860 file.
enum Code : uint8_t {
    kGround = 0,
    kGroundBorder = 1,
    kOnBottom = 2,
    kContainer = 4,
    kStackable = 5,
    kNotWalkable = 12,
    kNotMoveable = 13,
    kBlockProjectile = 14,
    kNotPathable = 15,
    kPickupable = 16,
    kLight = 21,
    kDisplacement = 24,
    kAnimateAlways = 27,
    kMinimapColor = 28,
    kFullGround = 30,
};

// The categories index both the file's counts and its appearances, so one number must mean the
// same in both places.
constexpr int kItems = 0, kCreatures = 1, kEffects = 2, kMissiles = 3;

// The third value is true for exactly those items that get kNotWalkable further down. A change to
// one place needs the same change in the other.
const std::vector<ItemKind> kKinds = {
    {kGrassId, "grass"},
    {kWaterId, "water", true},
    {kDirtId, "dirt path"},
    {kSandId, "sand"},
    {kWoodFloorId, "wooden floor"},
    {kStoneFloorId, "stone floor"},
    {kSoilId, "tilled soil"},
    {kRoofId, "roof"},
    {kGrassEdgeNorthId, "grass edge"},
    {kGrassEdgeEastId, "grass edge"},
    {kGrassEdgeSouthId, "grass edge"},
    {kGrassEdgeWestId, "grass edge"},
    {kShoreNorthId, "shore"},
    {kShoreEastId, "shore"},
    {kShoreSouthId, "shore"},
    {kShoreWestId, "shore"},
    {kTreeId, "tree", true},
    {kBushId, "bush", true},
    {kRockId, "rock", true},
    {kFlowersId, "flowers"},
    {kWheatId, "wheat"},
    {kWallHorizontalId, "wall", true},
    {kWallVerticalId, "wall", true},
    {kWallCornerId, "wall", true},
    {kDoorId, "open door"},
    {kStairsDownId, "stairs"},
    {kStairsUpId, "stairs"},
    {kBackpackId, "backpack"},
    {kCoinId, "gold coin"},
    {kTorchId, "torch", true},
    {kSignId, "sign", true},
    {kArenaGroundId, "obsidian floor"},
    {kArenaGroundId + 1, "obsidian floor"},
    {kArenaGroundId + 2, "obsidian floor"},
    {kArenaGroundId + 3, "obsidian floor"},
    {kArenaWallId, "basalt wall", true},
    {kArenaDecorationId, "ember crack"},
    {kArenaDecorationId + 1, "rubble"},
    {kArenaDecorationId + 2, "rune ring"},
};

// Collects the appearances and their sprites; an empty sprite takes id 0 and no room in the
// sprite file.
class Sheet
{
public:
    // The appearances and the sprites they refer to grow together: an id stored in the first is a
    // position in the second.
    datgen::DatFile file;
    tools::SprPlan plan;

    // The frame group's sprites from one canvas per (phase, pattern y, pattern x, layer), in
    // that nesting, each canvas covering the group's width and height.
    void frames(datgen::FrameGroup& group, const std::vector<PixelCanvas>& canvases)
    {
        // The size is read from the first canvas alone, so the list must not be empty and its
        // canvases must all be equally large. A 64 x 64 canvas gives 2 by 2 tiles and a real size
        // of 64. Layers, patterns and phases are not touched here; the caller sets them to match
        // the number and order of canvases.
        group.width = static_cast<uint8_t>(canvases.front().width() / 32);
        group.height = static_cast<uint8_t>(canvases.front().height() / 32);
        group.realSize = static_cast<uint8_t>(32 * std::max(group.width, group.height));
        group.sprites.clear();
        for(const PixelCanvas& canvas : canvases) {
            for(tools::SprSprite& sprite : canvas.sprites()) {
                if(sprite.empty) {
                    group.sprites.push_back(0);
                    continue;
                }
                plan.sprites.push_back(std::move(sprite));
                // Taken after the push, so ids start at 1 and 0 stays free for the empty sprite.
                group.sprites.push_back(static_cast<uint32_t>(plan.sprites.size()));
            }
        }
    }

    // An item with pattern x and y by position and the given phases.
    datgen::Appearance& item(uint16_t id, int patternsX, int patternsY, int phases,
                             const std::function<PixelCanvas(int x, int y, int phase)>& paint)
    {
        datgen::Appearance& appearance = file.at(kItems, id);
        datgen::FrameGroup& group = appearance.group();
        group.patternX = static_cast<uint8_t>(patternsX);
        group.patternY = static_cast<uint8_t>(patternsY);
        group.phases = static_cast<uint8_t>(phases);
        std::vector<PixelCanvas> canvases;
        // The phase is the outermost loop and x the innermost, the order frames() expects. Another
        // nesting would still give the right number of sprites but show them at the wrong position
        // or moment.
        for(int phase = 0; phase < phases; ++phase)
            for(int y = 0; y < patternsY; ++y)
                for(int x = 0; x < patternsX; ++x)
                    canvases.push_back(paint(x, y, phase));
        frames(group, canvases);
        return appearance;
    }

    // For a thing with one picture: no patterns and no animation, so paint is called once.
    datgen::Appearance& single(uint16_t id, const PixelCanvas& canvas)
    {
        return item(id, 1, 1, 1, [&](int, int, int) { return canvas; });
    }
};

void addGrounds(Sheet& sheet)
{
    struct Ground
    {
        uint16_t id;
        uint16_t speed;
        uint8_t minimap;
    };
    const Ground grounds[] = {
        {kGrassId, 150, kGrassMinimapColor},
        {kDirtId, 120, kDirtMinimapColor},
        {kSandId, 160, 207},
        {kWoodFloorId, 100, 121},
        {kStoneFloorId, 110, 86},
        {kSoilId, 170, 114},
        {kRoofId, 100, 186},
    };
    // Sixteen pictures for each ground, numbered row by row: x = 3 and y = 2 gives number 11. The
    // attributes are chained onto the appearance that item() returns.
    for(const Ground& ground : grounds)
        sheet.item(ground.id, 4, 4, 1, [&](int x, int y, int) { return sampleart::ground(ground.id, y * 4 + x); })
            .u16(kGround, ground.speed)
            .u16(kMinimapColor, ground.minimap)
            .flag(kFullGround);
    // Four positions in four phases make 16 canvases. Water stops walking and path finding but is
    // not given kBlockProjectile, so it differs from what addBlocking() sets.
    sheet.item(kWaterId, 2, 2, 4, [](int x, int y, int phase) { return sampleart::water(y * 2 + x, phase); })
        .u16(kGround, 500)
        .u16(kMinimapColor, kWaterMinimapColor)
        .flag(kNotWalkable)
        .flag(kNotPathable)
        .flag(kFullGround)
        .flag(kAnimateAlways);
    // Runs over ids rather than a list, so the grass edges and shores must have consecutive ids,
    // from the north grass edge to the west shore.
    for(uint16_t id = kGrassEdgeNorthId; id <= kShoreWestId; ++id)
        sheet.single(id, sampleart::edge(id)).flag(kGroundBorder).flag(kNotMoveable);
}

// The full set for solid things: they cannot be walked on, moved, shot through or used in a path.
void addBlocking(datgen::Appearance& appearance)
{
    appearance.flag(kNotWalkable).flag(kNotMoveable).flag(kBlockProjectile).flag(kNotPathable);
}

void addNature(Sheet& sheet)
{
    // Neighbouring trees differ: the kind by position on a 3 x 3 grid.
    constexpr int kTreeKinds[9] = {0, 1, 0, 1, 2, 0, 2, 0, 1};
    // Nine canvases of 2 by 2 tiles make 36 entries in the sprite list, with 0 for quarters that
    // are clear. A kind that occurs several times is painted and stored again each time.
    addBlocking(sheet.item(kTreeId, 3, 3, 1, [&](int x, int y, int) { return sampleart::tree(kTreeKinds[y * 3 + x]); })
                    .u16(kMinimapColor, 12));
    addBlocking(sheet.single(kBushId, sampleart::bush()).u16(kMinimapColor, 18));
    addBlocking(sheet.single(kRockId, sampleart::rock()).u16(kMinimapColor, 129));
    sheet.single(kFlowersId, sampleart::flowers()).flag(kNotMoveable);
    sheet.single(kWheatId, sampleart::wheat()).flag(kNotMoveable);
}

void addBuildings(Sheet& sheet)
{
    // The three walls share all attributes and differ only in their picture, which is chosen by
    // id.
    for(uint16_t id : {kWallHorizontalId, kWallVerticalId, kWallCornerId})
        addBlocking(sheet.single(id, sampleart::wall(id)).flag(kOnBottom).u16(kMinimapColor, 87));
    // The door and both stairs cannot be moved, but they lack kNotWalkable so that creatures can
    // step onto them.
    sheet.single(kDoorId, sampleart::door()).flag(kOnBottom).flag(kNotMoveable).u16(kMinimapColor, 121);
    sheet.single(kStairsDownId, sampleart::stairsDown()).flag(kOnBottom).flag(kNotMoveable).u16(kMinimapColor, 210);
    sheet.single(kStairsUpId, sampleart::stairsUp()).flag(kOnBottom).flag(kNotMoveable).u16(kMinimapColor, 210);
}

void addThings(Sheet& sheet)
{
    sheet.single(kBackpackId, sampleart::backpack()).flag(kContainer).flag(kPickupable);
    // Eight pictures of one item, numbered row by row: x = 2 and y = 1 gives number 6.
    sheet.item(kCoinId, 4, 2, 1, [](int x, int y, int) { return sampleart::coins(y * 4 + x); })
        .flag(kStackable)
        .flag(kPickupable);
    // A torch stands in the way but lets missiles by.
    sheet.item(kTorchId, 1, 1, sampleart::kTorchPhases, [](int, int, int phase) { return sampleart::torch(phase); })
        .flag(kNotWalkable)
        .flag(kNotMoveable)
        .flag(kNotPathable)
        .light(kLight, kTorchLightIntensity, kTorchLightColor)
        .flag(kAnimateAlways);
    // Unlike the torch, the sign takes the whole set and so stops missiles as well.
    addBlocking(sheet.single(kSignId, sampleart::sign()));
}

// What the arena's maps are laid with; movement there follows the arena's own wall grid, so
// only the wall stands in the way.
void addArena(Sheet& sheet)
{
    // Each variant is an item with its own id, not a pattern of one item, so whoever lays the map
    // picks the variant. The table of kinds names four floors and three decorations; a higher
    // count here would add items for which itemKind() finds nothing.
    for(int variant = 0; variant < sampleart::kArenaGroundVariants; ++variant)
        sheet.single(static_cast<uint16_t>(kArenaGroundId + variant), sampleart::arenaGround(variant))
            .u16(kGround, 100)
            .u16(kMinimapColor, 129)
            .flag(kFullGround);
    addBlocking(sheet.single(kArenaWallId, sampleart::arenaWall()).flag(kOnBottom).u16(kMinimapColor, 86));
    for(int kind = 0; kind < sampleart::kArenaDecorations; ++kind)
        sheet.single(static_cast<uint16_t>(kArenaDecorationId + kind), sampleart::arenaDecoration(kind))
            .flag(kNotMoveable);
}

// Adds the outfits, then the two effects and the arrow. Each group gets its phases, patterns or
// layers before frames() fills in the sprites.
void addCreatures(Sheet& sheet)
{
    for(uint16_t look : {kHeroLookType, kVillagerLookType, kMonsterLookType}) {
        datgen::Appearance& appearance = sheet.file.at(kCreatures, look);
        appearance.point(kDisplacement, 8, 8);
        datgen::FrameGroup& group = appearance.group();
        const int layers = sampleart::outfitLayers(look);
        group.layers = static_cast<uint8_t>(layers);
        group.patternX = 4;
        group.phases = sampleart::kOutfitPhases;
        std::vector<PixelCanvas> canvases;
        // Layers are innermost, as frames() expects: with two layers, the second layer of facing 1
        // in phase 0 is canvas 3. Every facing needs all its layers, or the later pictures would
        // shift.
        for(int phase = 0; phase < sampleart::kOutfitPhases; ++phase)
            for(int facing = 0; facing < 4; ++facing)
                for(int layer = 0; layer < layers; ++layer)
                    canvases.push_back(sampleart::outfit(look, layer, facing, phase));
        sheet.frames(group, canvases);
    }
    datgen::Appearance& sparkle = sheet.file.at(kEffects, kSparkleEffectId);
    sparkle.group().phases = sampleart::kSparklePhases;
    std::vector<PixelCanvas> phases;
    for(int phase = 0; phase < sampleart::kSparklePhases; ++phase)
        phases.push_back(sampleart::sparkle(phase));
    sheet.frames(sparkle.group(), phases);
    sparkle.light(kLight, 2, 215);

    // The arena shows this effect where a shot lands.
    constexpr uint16_t kArenaImpactEffectId = 6;
    datgen::Appearance& impact = sheet.file.at(kEffects, kArenaImpactEffectId);
    impact.group().phases = sampleart::kArenaImpactPhases;
    std::vector<PixelCanvas> bursts;
    for(int phase = 0; phase < sampleart::kArenaImpactPhases; ++phase)
        bursts.push_back(sampleart::arenaImpact(phase));
    sheet.frames(impact.group(), bursts);

    datgen::Appearance& arrow = sheet.file.at(kMissiles, kArrowMissileId);
    arrow.group().patternX = 3;
    arrow.group().patternY = 3;
    std::vector<PixelCanvas> directions;
    // The pattern's cell stands for the direction of flight, from -1 to 1 on each axis: x = 2 and
    // y = 0 asks for arrow(1, -1), and the middle cell for arrow(0, 0).
    for(int y = 0; y < 3; ++y)
        for(int x = 0; x < 3; ++x)
            directions.push_back(sampleart::arrow(x - 1, y - 1));
    sheet.frames(arrow.group(), directions);
}

} // namespace

const std::vector<ItemKind>& itemKinds()
{
    return kKinds;
}

// Searches the table from the front and gives null for an id that is not listed. The pointer leads
// into the constant table, so the caller must not free it.
const ItemKind* itemKind(uint16_t id)
{
    for(const ItemKind& kind : kKinds)
        if(kind.id == id)
            return &kind;
    return nullptr;
}

AppearanceFiles buildAppearances()
{
    Sheet sheet;
    sheet.file.counts[kItems] = kLastItemId;
    sheet.file.counts[kCreatures] = kMonsterLookType;
    sheet.file.counts[kEffects] = kSparkleEffectId;
    sheet.file.counts[kMissiles] = kArrowMissileId;
    addGrounds(sheet);
    addNature(sheet);
    addBuildings(sheet);
    addThings(sheet);
    addArena(sheet);
    addCreatures(sheet);
    // The plan's size before the looks are added is the index where their sprites will start. It
    // has to be read before addLooks(), and the painting has to come after it, when those sprites
    // exist.
    const size_t arenaLooks = sheet.plan.sprites.size();
    arenaart::addLooks(sheet.file, sheet.plan);
    sampleart::paintArenaLooks(sheet.plan, arenaLooks);
    // The sample's server dresses the arena's opponent in this look.
    const arenaart::Look opponent = sampleart::opponentLook(kOpponentLookType);
    // Read anew, because the arena's looks have lengthened the plan since. The same look is used
    // for adding and painting, so that the two agree on its sprites.
    const size_t opponentSprites = sheet.plan.sprites.size();
    arenaart::addLook(sheet.file, sheet.plan, opponent);
    sampleart::paintOpponentLook(sheet.plan, opponentSprites, opponent);
    datgen::Layout layout;
    layout.clientVersion = kClientVersion;
    // Both files are written only now, when no more sprites or appearances will be added; anything
    // put into the sheet later would be in neither.
    return {datgen::build(sheet.file, layout), tools::makeSpr(sheet.plan)};
}

} // namespace sampleworld
