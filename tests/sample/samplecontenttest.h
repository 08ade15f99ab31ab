/*
 * Brings up the client's global managers around each test and takes them down again, with a
 * freshly generated world on disk in between. SetUp only writes the files: a test that looks at
 * things, sprites or the map calls loadWorld() first, and item() then reads what was loaded.
 */
#pragma once

#include <tests/graphics/gl/resourcegltest.h>

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtype.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/lua/luainterface.h>
#include <tools/sample/sampleworld.h>

// The generated world written into the resource directory, under "world" as in the sample
// work directory.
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
        g_game.setClientVersion(sampleworld::kClientVersion);
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(g_things.loadDat("/world/things.dat"));
        ASSERT_TRUE(g_sprites.loadSpr("/world/things.spr"));
        g_things.loadQzb("/world/items.qzb");
        // The call above gives no result to assert, so its success is asked for separately.
        ASSERT_TRUE(g_things.isQzbLoaded());
        g_map.loadQzbm("/world/world.qzbm");
    }

    static const ThingTypePtr& item(uint16_t id) { return g_things.getThingType(id, ThingCategoryItem); }
};
