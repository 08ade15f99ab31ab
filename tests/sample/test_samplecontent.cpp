#include <tests/graphics/gl/resourcegltest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <client/arena/arenacontent.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/item.h>
#include <client/objects/itemtype.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtype.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/image.h>
#include <framework/lua/luainterface.h>
#include <tests/platform/logcapture.h>
#include <tools/sample/arenapictures.h>
#include <tools/sample/gamescreenpictures.h>
#include <tools/sample/sampleappearances.h>
#include <tools/sample/samplefonts.h>
#include <tools/sample/sampleworld.h>

namespace {

using namespace sampleworld;

// The generated world and fonts written into the resource directory, under "world" and
// "fonts" as in the sample work directory.
class SampleContentTest : public ResourceGlTest
{
protected:
    void SetUp() override
    {
        ResourceGlTest::SetUp();
        g_lua.init();
        g_things.init();
        g_fonts.clearFonts();
        ASSERT_TRUE(sampleworld::write(m_dir.file("world")));
        std::string error;
        ASSERT_TRUE(samplefonts::write(m_dir.file("fonts"), error)) << error;
    }
    void TearDown() override
    {
        g_map.clean();
        g_fonts.clearFonts();
        g_sprites.unload();
        g_things.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        ResourceGlTest::TearDown();
    }

    void loadWorld()
    {
        g_game.setClientVersion(kClientVersion);
        ASSERT_TRUE(g_things.loadDat("/world/things.dat"));
        ASSERT_TRUE(g_sprites.loadSpr("/world/things.spr"));
        g_things.loadQzb("/world/items.qzb");
        ASSERT_TRUE(g_things.isQzbLoaded());
        g_map.loadQzbm("/world/world.qzbm");
    }

    static const ThingTypePtr& item(uint16_t id) { return g_things.getThingType(id, ThingCategoryItem); }
};

// Every font imports, the antialiased one becomes the default, and every code from 33 to 255
// but 127 and 160 has ink of its own in the sheet: narrower than the cell, which an empty cell
// would fill.
TEST_F(SampleContentTest, FontsLoadWithAGlyphForEveryLatin1Code)
{
    LogCapture log;
    std::map<std::string, BitmapFontPtr> loaded;
    for(const sampleart::FontDesign& design : samplefonts::fonts()) {
        SCOPED_TRACE(design.name);
        ASSERT_TRUE(g_fonts.importFont("/fonts/" + design.name));
        const BitmapFontPtr font = g_fonts.getFont(design.name);
        ASSERT_EQ(font->getName(), design.name);
        ASSERT_TRUE(font->getTexture());
        const ImagePtr sheet = Image::load("/fonts/" + design.name + ".png");
        ASSERT_TRUE(sheet);
        const int cellWidth = sheet->getWidth() / 16;
        for(int code = 33; code < 256; ++code) {
            if(code == 127 || code == 160)
                continue;
            const int width = font->getGlyphsSize()[code].width();
            EXPECT_GT(width, 0) << code;
            if(!design.monospace)
                EXPECT_LT(width, cellWidth) << code;
        }
        loaded[design.name] = font;
    }
    EXPECT_EQ(g_fonts.getDefaultFont()->getName(), "verdana-11px-antialised");
    EXPECT_GT(loaded["sans-bold-16px"]->getGlyphHeight(), loaded["verdana-11px-rounded"]->getGlyphHeight());
    const BitmapFontPtr& console = loaded["terminus-14px-bold"];
    EXPECT_EQ(console->getGlyphsSize()[int('i')].width(), console->getGlyphsSize()[int('W')].width());
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

// The names over the map stay readable on any ground: the rounded font's letters are white ink
// in a dark rim.
TEST_F(SampleContentTest, TheMapFontOutlinesItsGlyphs)
{
    const ImagePtr sheet = Image::load("/fonts/verdana-11px-rounded.png");
    ASSERT_TRUE(sheet);
    const int cellWidth = sheet->getWidth() / 16, cellHeight = sheet->getHeight() / 14;
    const int index = 'H' - 32;
    int ink = 0, rim = 0;
    for(int y = index / 16 * cellHeight; y < (index / 16 + 1) * cellHeight; ++y) {
        for(int x = index % 16 * cellWidth; x < (index % 16 + 1) * cellWidth; ++x) {
            const uint8* p = sheet->getPixelData() + (size_t(y) * sheet->getWidth() + x) * 4;
            ink += p[3] == 255 && p[0] == 255;
            rim += p[3] > 128 && p[0] < 64;
        }
    }
    EXPECT_GT(ink, 10);
    EXPECT_GT(rim, ink);
}

// Each kind's appearance carries the flags the client acts on, creature looks have four
// facings, walking phases and a template layer, and the sprites are shaded art.
TEST_F(SampleContentTest, AppearancesCarryTheFlagsAndArtOfEachKind)
{
    loadWorld();
    for(const ItemKind& kind : itemKinds()) {
        SCOPED_TRACE(kind.id);
        const ThingTypePtr& type = item(kind.id);
        ASSERT_FALSE(type->isNull());
        EXPECT_EQ(type->isNotWalkable(), kind.blocking);
        EXPECT_EQ(isBlocking(kind.id), kind.blocking);
        EXPECT_FALSE(type->getSprites().empty());
        const ItemTypePtr& itemType = g_things.getItemType(kind.id + kServerOffset);
        EXPECT_EQ(itemType->getClientId(), kind.id);
        EXPECT_EQ(itemType->getCategory() == ItemCategoryDoor, kind.id == kDoorId);
    }
    for(uint16_t ground : {kGrassId, kWaterId, kDirtId, kSandId, kWoodFloorId, kStoneFloorId, kSoilId, kRoofId})
        EXPECT_TRUE(item(ground)->isGround() && item(ground)->isFullGround()) << ground;
    EXPECT_EQ(item(kWaterId)->getAnimationPhases(), 4);
    EXPECT_GT(item(kGrassId)->getNumPatternX() * item(kGrassId)->getNumPatternY(), 1);
    EXPECT_TRUE(item(kShoreNorthId)->isGroundBorder());
    EXPECT_TRUE(item(kBackpackId)->isContainer() && item(kBackpackId)->isPickupable());
    EXPECT_TRUE(item(kCoinId)->isStackable());
    EXPECT_EQ(item(kCoinId)->getNumPatternX() * item(kCoinId)->getNumPatternY(), 8);
    EXPECT_EQ(item(kTorchId)->getLight().intensity, kTorchLightIntensity);
    EXPECT_EQ(item(kTreeId)->getSize(), Size(2, 2));
    EXPECT_TRUE(item(kWallCornerId)->blockProjectile());
    for(uint16_t look : {kHeroLookType, kVillagerLookType, kMonsterLookType}) {
        const ThingTypePtr& type = g_things.getThingType(look, ThingCategoryCreature);
        EXPECT_EQ(type->getNumPatternX(), 4) << look;
        EXPECT_EQ(type->getAnimationPhases(), 3) << look;
        EXPECT_EQ(type->getLayers(), look == kMonsterLookType ? 1 : 2) << look;
    }
    EXPECT_FALSE(g_things.getThingType(kSparkleEffectId, ThingCategoryEffect)->isNull());
    EXPECT_EQ(g_things.getThingType(kArrowMissileId, ThingCategoryMissile)->getNumPatternX(), 3);

    std::set<uint32> colours;
    for(int id = 1; id <= g_sprites.getSpritesCount(); ++id) {
        // The arena's looks hold empty sprites.
        const ImagePtr image = g_sprites.getSpriteImage(id);
        if(!image)
            continue;
        const uint8* p = image->getPixelData();
        for(int i = 0; i < image->getWidth() * image->getHeight(); ++i, p += 4)
            if(p[3])
                colours.insert(uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2]);
    }
    EXPECT_GT(colours.size(), 2000u);
}

// The arena's built-in maps lay only item types the sample draws: a walkable ground at the
// bottom of every tile, a blocking wall on each wall cell and walkable decorations, so a match
// in the sample is fought on a floor it can show.
TEST_F(SampleContentTest, AppearancesHoldEveryItemOfTheArenaMaps)
{
    loadWorld();
    for(const ArenaContentMap& map : kArenaContentMaps) {
        SCOPED_TRACE(map.identifier);
        std::set<uint16_t> walls;
        for(uint32_t i = 0; i < map.recordCount; ++i) {
            const uint8_t* record = map.records + i * kArenaContentRecordSize;
            const uint16_t id = uint16_t(record[8] | record[9] << 8);
            const bool ground = record[11] == 0;
            const ThingTypePtr& type = item(id);
            ASSERT_FALSE(type->isNull()) << id;
            ASSERT_NE(itemKind(id), nullptr) << id;
            ASSERT_EQ(type->isGround(), ground) << id;
            ASSERT_EQ(type->getSize(), Size(1, 1)) << id;
            if(type->isNotWalkable())
                walls.insert(id);
            const std::vector<int>& sprites = type->getSprites();
            ASSERT_TRUE(std::any_of(sprites.begin(), sprites.end(), [](int sprite) { return sprite > 0; })) << id;
        }
        // One blocking kind, the wall, and it is there when the map has wall cells.
        EXPECT_EQ(walls, std::set<uint16_t>{kArenaWallId});
        EXPECT_TRUE(item(kArenaWallId)->isOnBottom() && item(kArenaWallId)->blockProjectile());
    }
}

// The map file holds what the world description says, position by position, and the village
// has what a newcomer walks through.
TEST_F(SampleContentTest, TheMapHoldsTheVillageOfTheDescription)
{
    loadWorld();
    std::map<uint16_t, int> kinds;
    for(int z = kRoofFloor; z <= kCellarFloor; ++z) {
        for(int y = kOrigin - 1; y <= kOrigin + kSide; ++y) {
            for(int x = kOrigin - 1; x <= kOrigin + kSide; ++x) {
                const TilePtr& tile = g_map.getTile(::Position(x, y, z));
                std::vector<uint16_t> ids;
                if(tile)
                    for(const ItemPtr& item : tile->getItems())
                        ids.push_back(item->getId());
                ASSERT_EQ(ids, stackAt({x, y, z})) << x << " " << y << " " << z;
                for(uint16_t id : ids)
                    ++kinds[id];
                if(z == kSurfaceFloor && !ids.empty() && ids.front() == kWoodFloorId)
                    EXPECT_EQ(stackAt({x, y, kRoofFloor}), std::vector<uint16_t>{kRoofId}) << x << " " << y;
            }
        }
    }
    EXPECT_EQ(g_map.getTiles(kSurfaceFloor).size(), size_t(kSide) * kSide);
    EXPECT_GE(kSide, 64);
    for(const auto& [id, least] : std::map<uint16_t, int>{{kWaterId, 60},
                                                          {kDirtId, 200},
                                                          {kSoilId, 50},
                                                          {kWheatId, 20},
                                                          {kTreeId, 100},
                                                          {kBushId, 20},
                                                          {kRockId, 5},
                                                          {kDoorId, 3},
                                                          {kTorchId, 4},
                                                          {kStairsDownId, 1},
                                                          {kStairsUpId, 1},
                                                          {kGrassEdgeNorthId, 20},
                                                          {kShoreNorthId, 5}})
        EXPECT_GE(kinds[id], least) << id;
}

// The stairs lead onto free ground of the other floor and back, and the places the server's
// creatures walk are free.
TEST(SampleWorld, StairsRoutesAndStartAreWalkable)
{
    EXPECT_TRUE(walkable(kStart));
    for(const Stairs& stair : stairs()) {
        const std::vector<uint16_t> stack = stackAt(stair.at);
        EXPECT_NE(std::find(stack.begin(), stack.end(), stair.at.z == kSurfaceFloor ? kStairsDownId : kStairsUpId),
                  stack.end());
        EXPECT_NE(stair.leadsTo.z, stair.at.z);
        EXPECT_TRUE(walkable(stair.leadsTo)) << stair.leadsTo.x << " " << stair.leadsTo.y;
    }
    const std::vector<sampleworld::Position>& route = villagerRoute();
    ASSERT_GT(route.size(), 2u);
    EXPECT_EQ(route.front(), kVillagerStart);
    for(size_t i = 0; i < route.size(); ++i) {
        const sampleworld::Position& from = route[i];
        const sampleworld::Position& to = route[(i + 1) % route.size()];
        EXPECT_TRUE(walkable(from)) << i;
        EXPECT_EQ(std::abs(from.x - to.x) + std::abs(from.y - to.y), 1) << i;
    }
    EXPECT_TRUE(walkable(kMonsterStart));
    EXPECT_FALSE(walkable({static_cast<int>(kOrigin) - 1, kCenter, 7}));
    EXPECT_TRUE(inPond(291, 291));
    EXPECT_FALSE(walkable({291, 291, 7}));
    std::set<int> slots;
    for(const BackpackItem& item : backpackContents()) {
        EXPECT_NE(itemKind(item.id), nullptr) << item.id;
        EXPECT_TRUE(slots.insert(item.slot).second) << item.slot;
    }
}

// The arena's pictures read back through the client's reader at their sizes; the buttons hold
// three bands and the nine-slice pictures room for the borders the arena cuts them by.
TEST_F(SampleContentTest, ArenaPicturesLoadAndFitTheirCuts)
{
    std::string error;
    ASSERT_TRUE(arenapictures::write(m_dir.file("pictures"), error)) << error;
    std::string generatedError;
    for(const arenapictures::Picture& picture : arenapictures::pictures(generatedError)) {
        SCOPED_TRACE(picture.path);
        const ImagePtr image = Image::load("/pictures/" + picture.path);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getWidth(), picture.image.width());
        EXPECT_EQ(image->getHeight(), picture.image.height());
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZX_SAMPLE_DIR) / picture.path));
    }
    const std::map<std::string, int> borders = {{"button-primary", 6}, {"button-secondary", 6}, {"button-danger", 6},
                                                {"panel", 12},         {"panel-compact", 8},    {"bar-track", 3},
                                                {"bar-fill-gold", 2},  {"header-rule", 24}};
    for(const auto& [name, border] : borders) {
        SCOPED_TRACE(name);
        const ImagePtr image = Image::load("/pictures/arena-ui/" + name + ".png");
        ASSERT_TRUE(image);
        const int bandHeight = name.starts_with("button") ? image->getHeight() / 3 : image->getHeight();
        if(name.starts_with("button"))
            EXPECT_EQ(bandHeight * 3, image->getHeight());
        EXPECT_GT(image->getWidth(), 2 * border);
        if(name != "header-rule")
            EXPECT_GT(bandHeight, 2 * border);
    }
    EXPECT_FALSE(arenapictures::write(m_dir.file("other"), error, m_dir.file("no-faces")));
    EXPECT_NE(error.find("no-faces"), std::string::npos) << error;
}

// The level ring's mask as committed, read back through the client's reader: the stone around
// the ring and in its hole, its rim, and the ring itself clear for the progress below.
TEST_F(SampleContentTest, LevelRingMatchesTheCommittedPicture)
{
    std::string error;
    ASSERT_TRUE(samplepictures::write(m_dir.file("pictures"), gamescreenpictures::pictures(), error)) << error;
    std::filesystem::copy_file(std::filesystem::path(ZX_SAMPLE_DIR) / "gamescreen/level-ring.png",
                               m_dir.file("committed-level-ring.png"));
    const ImagePtr generated = Image::load("/pictures/gamescreen/level-ring.png");
    const ImagePtr committed = Image::load("/committed-level-ring.png");
    ASSERT_TRUE(generated && committed);
    EXPECT_EQ(generated->getWidth(), 36);
    EXPECT_EQ(generated->getHeight(), 36);
    EXPECT_EQ(generated->getPixels(), committed->getPixels());
    const auto alpha = [&generated](int x, int y) { return generated->getPixels()[(y * 36 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 255);   // the corner's stone
    EXPECT_EQ(alpha(18, 18), 255); // the hole
    EXPECT_EQ(alpha(18, 4), 0);    // on the ring
}

// A face that cannot be read, or a folder that cannot be written, fails with the reason.
TEST(SampleFonts, FailuresAreReported)
{
    const test::TempDir dir;
    std::string error;
    EXPECT_FALSE(samplefonts::write(dir.file("fonts"), error, dir.file("no-faces")));
    EXPECT_NE(error.find("no-faces"), std::string::npos) << error;
    dir.write("file", "x");
    error.clear();
    EXPECT_FALSE(samplefonts::write(dir.file("file"), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(sampleworld::write(dir.file("file")));
}

} // namespace
