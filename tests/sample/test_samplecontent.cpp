/*
 * Holds the generated world against its own description. The fixture's tests load the files
 * through the client's managers with loadWorld(), then compare what came back with the tables and
 * functions of sampleworld, the item id linking the two sides. The last test asks the description
 * alone, so it needs neither the fixture nor the files.
 */
#include <tests/sample/samplecontenttest.h>

#include <algorithm>
#include <map>
#include <set>

#include <client/arena/arenacontent.h>
#include <client/objects/item.h>
#include <client/objects/itemtype.h>
#include <framework/graphics/image.h>
#include <tools/sample/sampleappearances.h>

namespace {

using namespace sampleworld;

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
        // The description's own answer has to agree with the loaded flag, since the walkability
        // checks below rest on the description and never ask the client.
        EXPECT_EQ(isBlocking(kind.id), kind.blocking);
        EXPECT_FALSE(type->getSprites().empty());
        // Item types are looked up by server id, which is the client id plus kServerOffset; the
        // type found has to lead back to the client id it started from.
        const ItemTypePtr& itemType = g_things.getItemType(kind.id + kServerOffset);
        EXPECT_EQ(itemType->getClientId(), kind.id);
        // Comparing two truth values checks both directions: the door is in the door category, and
        // no other kind is.
        EXPECT_EQ(itemType->getCategory() == ItemCategoryDoor, kind.id == kDoorId);
    }
    for(uint16_t ground : {kGrassId, kWaterId, kDirtId, kSandId, kWoodFloorId, kStoneFloorId, kSoilId, kRoofId})
        EXPECT_TRUE(item(ground)->isGround() && item(ground)->isFullGround()) << ground;
    EXPECT_EQ(item(kWaterId)->getAnimationPhases(), 4);
    // More than one pattern means that the grass has variants to lay side by side, whichever axis
    // they are on.
    EXPECT_GT(item(kGrassId)->getNumPatternX() * item(kGrassId)->getNumPatternY(), 1);
    EXPECT_TRUE(item(kShoreNorthId)->isGroundBorder());
    EXPECT_TRUE(item(kBackpackId)->isContainer() && item(kBackpackId)->isPickupable());
    EXPECT_TRUE(item(kCoinId)->isStackable());
    // The product counts the coin's pictures whatever their layout: 4 by 2 passes as 8 by 1 does.
    EXPECT_EQ(item(kCoinId)->getNumPatternX() * item(kCoinId)->getNumPatternY(), 8);
    EXPECT_EQ(item(kTorchId)->getLight().intensity, kTorchLightIntensity);
    EXPECT_EQ(item(kTreeId)->getSize(), Size(2, 2));
    EXPECT_TRUE(item(kWallCornerId)->blockProjectile());
    for(uint16_t look : {kHeroLookType, kVillagerLookType, kMonsterLookType}) {
        const ThingTypePtr& type = g_things.getThingType(look, ThingCategoryCreature);
        EXPECT_EQ(type->getNumPatternX(), 4) << look;
        EXPECT_EQ(type->getAnimationPhases(), 3) << look;
        // The monster look has one layer; the two others need the second, the template.
        EXPECT_EQ(type->getLayers(), look == kMonsterLookType ? 1 : 2) << look;
    }
    EXPECT_FALSE(g_things.getThingType(kSparkleEffectId, ThingCategoryEffect)->isNull());
    EXPECT_EQ(g_things.getThingType(kArrowMissileId, ThingCategoryMissile)->getNumPatternX(), 3);

    // Counts distinct opaque or half-opaque colours over all sprites. Flat drawings would give a
    // few dozen, so a count above 2000 can only come from shading.
    std::set<uint32> colours;
    // Sprite ids start at 1, so the count itself is the last valid id and the loop includes it.
    for(int id = 1; id <= g_sprites.getSpritesCount(); ++id) {
        // The arena's looks hold empty sprites.
        const ImagePtr image = g_sprites.getSpriteImage(id);
        if(!image)
            continue;
        // Four bytes make a pixel. One with alpha 0 is passed over, since its colour can't be
        // seen; the others are packed into one number, so that 255, 128, 0 becomes 0xFF8000 and
        // equal colours fall together in the set.
        const uint8* p = image->getPixelData();
        for(int i = 0; i < image->getWidth() * image->getHeight(); ++i, p += 4)
            if(p[3])
                colours.insert(uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2]);
    }
    EXPECT_GT(colours.size(), 2000u);
}

// The look the sample's server gives the arena's opponent is the arena fighter's (250) shape,
// sprite by sprite, in other colours, so that the two fighters can be told apart.
TEST_F(SampleContentTest, TheArenaOpponentsLookIsTheFightersShapeInOtherColours)
{
    loadWorld();
    const ThingTypePtr& fighter = g_things.getThingType(250, ThingCategoryCreature);
    const ThingTypePtr& opponent = g_things.getThingType(kOpponentLookType, ThingCategoryCreature);
    ASSERT_FALSE(opponent->isNull());
    EXPECT_EQ(opponent->getSize(), fighter->getSize());
    EXPECT_EQ(opponent->getLayers(), fighter->getLayers());
    EXPECT_EQ(opponent->getNumPatternX(), fighter->getNumPatternX());
    EXPECT_EQ(opponent->getAnimationPhases(), fighter->getAnimationPhases());
    EXPECT_EQ(opponent->getDisplacement(), fighter->getDisplacement());
    const std::vector<int>& ours = fighter->getSprites();
    const std::vector<int>& theirs = opponent->getSprites();
    // The loop below indexes both lists with one counter, so a difference in length has to end the
    // test here.
    ASSERT_EQ(theirs.size(), ours.size());
    size_t recoloured = 0;
    for(size_t i = 0; i < ours.size(); ++i) {
        const ImagePtr one = g_sprites.getSpriteImage(ours[i]);
        const ImagePtr other = g_sprites.getSpriteImage(theirs[i]);
        // A sprite may be empty, but then in both looks. This also makes the check of one pointer
        // below enough for both.
        ASSERT_EQ(one == nullptr, other == nullptr) << i;
        if(!one)
            continue;
        const std::vector<uint8>& a = one->getPixels();
        const std::vector<uint8>& b = other->getPixels();
        ASSERT_EQ(a.size(), b.size()) << i;
        // Steps over whole pixels of four bytes: with 8 bytes, p takes the values 0 and 4. Adding
        // 3 on the left, instead of subtracting it from the unsigned size, keeps an empty picture
        // from wrapping round to a huge bound.
        for(size_t p = 0; p + 3 < a.size(); p += 4) {
            // Equal alpha in every pixel is what makes the shape the same; only the three colour
            // bytes may differ.
            ASSERT_EQ(a[p + 3], b[p + 3]) << "sprite " << i << " pixel " << p / 4;
            // The condition adds 0 or 1. A fully transparent pixel doesn't count, as a change of
            // its colour would not show.
            recoloured += a[p + 3] && (a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2]);
        }
    }
    // A floor well above a few stray pixels, so that the difference is one a player can see.
    EXPECT_GT(recoloured, 1000u);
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
            // The records lie end to end, each kArenaContentRecordSize bytes long.
            const uint8_t* record = map.records + i * kArenaContentRecordSize;
            // The id is stored low byte first: the bytes 0x34, 0x12 give 0x1234.
            const uint16_t id = uint16_t(record[8] | record[9] << 8);
            const bool ground = record[11] == 0;
            const ThingTypePtr& type = item(id);
            ASSERT_FALSE(type->isNull()) << id;
            // Having an appearance isn't enough: the id must also be among the kinds the
            // description lists.
            ASSERT_NE(itemKind(id), nullptr) << id;
            ASSERT_EQ(type->isGround(), ground) << id;
            ASSERT_EQ(type->getSize(), Size(1, 1)) << id;
            // A set, so that a wall laid on many cells counts once and a second blocking kind
            // would show in the comparison after the loop.
            if(type->isNotWalkable())
                walls.insert(id);
            const std::vector<int>& sprites = type->getSprites();
            // Sprite id 0 draws nothing, so a list of zeros would pass a check for emptiness and
            // still leave the cell blank. An empty list fails here too.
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
        // Both loops reach one cell past the village on each side, so that a tile written outside
        // it is caught: a side of 64 makes rows of 66 cells.
        for(int y = kOrigin - 1; y <= kOrigin + kSide; ++y) {
            for(int x = kOrigin - 1; x <= kOrigin + kSide; ++x) {
                const TilePtr& tile = g_map.getTile(::Position(x, y, z));
                std::vector<uint16_t> ids;
                // A missing tile leaves the list empty, which must match an empty stack in the
                // description. The comparison is of vectors, so the order of the items counts as
                // well as their ids.
                if(tile)
                    for(const ItemPtr& item : tile->getItems())
                        ids.push_back(item->getId());
                ASSERT_EQ(ids, stackAt({x, y, z})) << x << " " << y << " " << z;
                for(uint16_t id : ids)
                    ++kinds[id];
                // A wooden floor at the bottom of a surface stack marks the inside of a house,
                // which must have the roof, and nothing else, at the same place on the roof's
                // floor. Testing for emptiness first keeps front() off an empty list.
                if(z == kSurfaceFloor && !ids.empty() && ids.front() == kWoodFloorId) {
                    EXPECT_EQ(stackAt({x, y, kRoofFloor}), std::vector<uint16_t>{kRoofId}) << x << " " << y;
                }
            }
        }
    }
    // With the positions checked above, the count shows that the surface is filled without gaps
    // and has no tile farther out.
    EXPECT_EQ(g_map.getTiles(kSurfaceFloor).size(), size_t(kSide) * kSide);
    EXPECT_GE(kSide, 64);
    // Least counts, not exact ones, so the village can be redrawn a little. Indexing gives 0 for a
    // kind that never turned up, which then fails.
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
        // Which stairs to expect follows from the floor: those on the surface lead down, those on
        // another floor lead up.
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
        // The remainder closes the route: in one of 8 places, the last, 7, is followed by (7 + 1)
        // % 8 = 0.
        const sampleworld::Position& to = route[(i + 1) % route.size()];
        EXPECT_TRUE(walkable(from)) << i;
        // The distances along both axes add up to 1 for a straight step to a neighbour; a diagonal
        // step gives 2 and standing still 0.
        EXPECT_EQ(std::abs(from.x - to.x) + std::abs(from.y - to.y), 1) << i;
    }
    EXPECT_TRUE(walkable(kMonsterStart));
    // One cell west of the village's first column, where the description has no ground.
    EXPECT_FALSE(walkable({static_cast<int>(kOrigin) - 1, kCenter, 7}));
    EXPECT_TRUE(inPond(291, 291));
    EXPECT_FALSE(walkable({291, 291, 7}));
    std::set<int> slots;
    for(const BackpackItem& item : backpackContents()) {
        EXPECT_NE(itemKind(item.id), nullptr) << item.id;
        // insert() tells false in second when the slot is already taken, so two items in one slot
        // fail.
        EXPECT_TRUE(slots.insert(item.slot).second) << item.slot;
    }
}

} // namespace
