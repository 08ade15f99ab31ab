#pragma once

#include <gtest/gtest.h>

#include <vector>

#include <client/game/game.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/tempdir.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace test {

// A Lua state for the things' and creatures' events, and g_sprites and g_things loaded from the
// sprites and appearances written as "things.spr" and "things.dat" into the directory, at client
// version 860 without its optional fields. Call under ASSERT_NO_FATAL_FAILURE.
inline void loadGeneratedAppearances(const TempDir& dir, const std::vector<tools::SprSprite>& sprites,
                                     const datgen::DatFile& datFile)
{
    g_lua.init();
    g_things.init();
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    g_game.setClientVersion(860);
    for(Qzc::GameFeature feature : {Qzc::WideSpriteIds, Qzc::SpriteAlpha, Qzc::AnimatorBlocks, Qzc::CreatureFrameGroups,
                                    Qzc::NpcNameColour, Qzc::NpcHealthBarOff})
        g_game.disableFeature(feature);
    tools::SprPlan plan;
    plan.sprites = sprites;
    dir.write("things.spr", tools::makeSpr(plan));
    ASSERT_TRUE(g_sprites.loadSpr("things"));
    dir.write("things.dat", datgen::build(datFile, {860}));
    ASSERT_TRUE(g_things.loadDat("things"));
}

// Undoes loadGeneratedAppearances, and drops the fonts the test imported.
inline void releaseGeneratedAppearances()
{
    g_things.terminate();
    g_sprites.terminate();
    g_fonts.clearFonts();
    g_game.setClientVersion(0);
    g_lua.closeLuaState();
}

} // namespace test
