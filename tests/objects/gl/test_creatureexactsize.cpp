/*
 * Checks how the exact size of a creature follows from the opaque pixels of its frames. The
 * fixture writes a small sprite file and an appearance file, loads both through the client's own
 * readers, and the test then changes the addons of one creature and asks for its size.
 */
#include <tests/graphics/gl/resourcegltest.h>

#include <client/game/game.h>
#include <client/objects/creature.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace {

// A creature appearance whose south-facing column holds a nearly empty frame (size 1), then a
// frame of size 27 for the first addon and one of size 32 for the second; the frame facing
// north is of size 32 too and must not count.
class CreatureExactSize : public ResourceGlTest
{
protected:
    void SetUp() override
    {
        ResourceGlTest::SetUp();
        g_lua.init();
        registerThingLuaFunctions();
        registerCreatureLuaFunctions();
        g_things.init();
        g_game.setClientVersion(1000);
        // The generated files must have the layout that the reader expects, so these features are
        // off before either file is loaded.
        for(Qzc::GameFeature feature : {Qzc::WideSpriteIds, Qzc::SpriteAlpha, Qzc::AnimatorBlocks})
            g_game.disableFeature(feature);
        tools::SprPlan plan;
        plan.sprites.resize(3);
        // The size reaches from the opaque pixel to the frame's bottom right corner. A pixel at
        // (31, 31) gives 1; one at (10, 5) gives the larger of 32 - 10 and 32 - 5, which is 27;
        // one at (0, 0) gives 32.
        plan.sprites[0].runs = {{31 * 32 + 31, {{255, 0, 0}}}};
        plan.sprites[1].runs = {{5 * 32 + 10, {{0, 255, 0}}}};
        plan.sprites[2].runs = {{0, {{0, 0, 255}}}};
        write("things.spr", tools::makeSpr(plan));
        ASSERT_TRUE(g_sprites.loadSpr("things"));

        datgen::DatFile file;
        file.counts[1] = 1;
        datgen::FrameGroup& outfit = file.at(1, 1).group();
        outfit.patternX = 3;
        outfit.patternY = 3;
        // Index y * 3 + x.
        outfit.sprites = {3, 0, 1, 0, 0, 2, 0, 0, 3};
        write("things.dat", datgen::build(file, {1000}));
        ASSERT_TRUE(g_things.loadDat("things"));
    }
    void TearDown() override
    {
        g_things.terminate();
        g_sprites.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        ResourceGlTest::TearDown();
    }
};

} // namespace

TEST_F(CreatureExactSize, LargestFrameOverTheWornAddonsFacingSouth)
{
    const CreaturePtr creature(new Creature);
    Outfit outfit;
    outfit.setId(1);
    const struct
    {
        int addons;
        int size;
    } cases[] = {{0, 1}, {1, 27}, {2, 32}, {3, 32}};
    for(const auto& c : cases) {
        outfit.setAddons(c.addons);
        creature->setOutfit(outfit);
        EXPECT_EQ(creature->getExactSize(), c.size) << c.addons;
        // Zeros for the arguments change nothing, although column 0 holds the north frame of size
        // 32.
        EXPECT_EQ(creature->getExactSize(0, 0, 0, 0, 0), c.size) << c.addons;
    }
}
