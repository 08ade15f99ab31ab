/*
 * Checks what scripts see of a creature: the class tables, the getters during a step, and calls
 * that change the C++ object. Objects pass through the Lua global "c", either made by
 * Creature.create or pushed from C++.
 */
#include <gtest/gtest.h>

#include <tests/objects/creaturefixture.h>

using test::CreatureTest;
using test::evalLua;

TEST_F(CreatureTest, LuaCreateDropsItsArgumentsAndClassesDeriveFromCreature)
{
    // The expected text begins with a space because the name stays empty: 'Rat' and the 5 are not
    // used.
    test::runLua("c = Creature.create('Rat', 5, {})");
    EXPECT_EQ(evalLua("c:getName() .. ' ' .. c:getHealthPercent() .. ' ' .. c:getType() .. ' ' .. c:getSpeed()"),
              " 100 255 200");
    EXPECT_EQ(evalLua("c:isCreature() and c:isRemoved() and not c:isWalking() and c:canBeSeen()"), "true");
    EXPECT_EQ(evalLua("c:getBaseSpeed()"), "-1");
    for(const char* kind : {"Player", "Npc", "Monster"})
        EXPECT_EQ(evalLua(std::string("getmetatable(") + kind + ").__index == Creature"), "true") << kind;
    EXPECT_EQ(evalLua("getmetatable(Creature).__index == Thing"), "true");
}

TEST_F(CreatureTest, LuaWalkingGettersAndJump)
{
    const CreaturePtr creature(new Creature);
    creature->setSpeed(220);
    const Position to(101, 100, 7);
    groundTile(to, kGround150);
    creature->setPosition(to);
    creature->walk(Position(100, 100, 7), to);
    g_lua.pushObject(creature);
    g_lua.setGlobal("c");
    advanceAndPump(m_clock, 100, 10);
    // The step takes 1000 * 150 / 220 = 681 ms. With 100 ms gone, 581 are left and the progress is
    // 100 / 681 = 0.1468.
    EXPECT_EQ(evalLua("c:getStepDuration(false, 8)"), "681");
    EXPECT_EQ(evalLua("c:getWalkTicksElapsed()"), "100");
    EXPECT_EQ(evalLua("c:getStepTicksLeft()"), "581");
    EXPECT_EQ(evalLua("string.format('%.4f', c:getStepProgress())"), "0.1468");
    test::runLua("c:setDirection(3) c:jump(20, 1000)");
    EXPECT_EQ(creature->getDirection(), Qzc::West);
    advanceAndPump(m_clock, 250);
    EXPECT_GT(creature->getJumpOffset().y, 10.0f);
    // Lets go of the creature from the Lua side before the test ends.
    test::runLua("c = nil");
}
