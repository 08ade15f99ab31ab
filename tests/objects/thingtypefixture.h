/*
 * Gives a test appearances loaded from a dat file that it describes in memory. The file is built
 * as bytes, written into the test's directory and parsed by g_things after g_game has been
 * switched to the same layout. Loaded types are then looked up by id and category, or flattened by
 * describe into one string, so that two of them compare with plain equality. The state sits in
 * process-wide globals, so set-up and tear-down must bracket each test.
 */
#pragma once

#include <string>

#include <client/game/game.h>
#include <client/objects/animator.h>
#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/resourcedirtest.h>
#include <tests/support/stdoutcapture.h>
#include <tools/dat/datgenerator.h>

namespace test {

/// g_things over a fresh directory, with a Lua state for its events and the game session's
/// version and features set from a generator layout.
class ThingTypeTest : public ResourceDirTest
{
protected:
    void SetUp() override
    {
        ResourceDirTest::SetUp();
        g_lua.init();
        g_things.init();
    }
    // Undoes SetUp in reverse, so g_things ends while the Lua state is still open. The version
    // returns to 0 because g_game outlives the test.
    void TearDown() override
    {
        g_things.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        ResourceDirTest::TearDown();
    }

    // Sets each of the three features to the layout's true or false, so a value left by an earlier
    // layout cannot survive.
    static void useLayout(const datgen::Layout& layout)
    {
        g_game.setClientVersion(layout.clientVersion);
        g_game.setFeature(Qzc::WideSpriteIds, layout.wideSpriteIds);
        g_game.setFeature(Qzc::AnimatorBlocks, layout.animatorBlocks);
        g_game.setFeature(Qzc::CreatureFrameGroups, layout.creatureFrameGroups);
    }

    /// Writes the generated file and loads it under the file's layout.
    bool load(const datgen::DatFile& file, const datgen::Layout& layout, const std::string& name = "things.dat")
    {
        // Build and load must get the same layout, or the bytes would be read by other rules than
        // they were written with.
        m_dir.write(name, datgen::build(file, layout));
        useLayout(layout);
        return g_things.loadDat(name);
    }

    static const ThingTypePtr& item(uint16 id) { return g_things.getThingType(id, ThingCategoryItem); }
    static const ThingTypePtr& creature(uint16 id) { return g_things.getThingType(id, ThingCategoryCreature); }
};

/// Everything the dat file holds of an appearance, as text, for comparing appearances.
inline std::string describe(const ThingTypePtr& type)
{
    std::string text = stdext::format(
        "%d/%d null %d size %dx%d real %d layers %d patterns %d %d %d phases %d "
        "displacement %d %d elevation %d sprites",
        type->getId(), static_cast<int>(type->getCategory()), type->isNull(), type->getWidth(), type->getHeight(),
        type->getRealSize(), type->getLayers(), type->getNumPatternX(), type->getNumPatternY(), type->getNumPatternZ(),
        type->getAnimationPhases(), type->getDisplacementX(), type->getDisplacementY(), type->getElevation());
    for(int id : type->getSprites())
        text += " " + std::to_string(id);
    text += " attributes";
    // Walks the codes upward from 0, so the same set of attributes gives the same text in whatever
    // order the file held them.
    for(int code = 0; code < ThingLastAttr; ++code) {
        if(type->hasAttribute(static_cast<ThingAttr>(code)))
            text += " " + std::to_string(code);
    }
    const Light light = type->getLight();
    const MarketData market = type->getMarketData();
    text +=
        stdext::format(" ground %d text %d minimap %d lens %d cloth %d light %d %d market %s %d %d %d %d %d",
                       type->getGroundSpeed(), type->getMaxTextLength(), type->getMinimapColor(), type->getLensHelp(),
                       type->getClothSlot(), light.intensity, light.color, market.name, market.category,
                       market.requiredLevel, market.restrictVocation, market.showAs, market.tradeAs);
    // A type without an animator adds nothing here, so having one shows as a difference too.
    if(const AnimatorPtr& animator = type->getAnimator()) {
        text += stdext::format(" animator %d %d %d", animator->isAsync(), animator->getLoopCount(),
                               animator->getStartPhaseSetting());
        for(const auto& [minimum, maximum] : animator->getPhaseDurations())
            text += stdext::format(" %d-%d", minimum, maximum);
    }
    return text;
}

} // namespace test
