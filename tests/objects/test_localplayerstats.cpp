/*
 * Checks the stats of a local player: the values it starts with, the script events its setters
 * raise, and how it treats indexes outside its skill and inventory tables. The player is published
 * to scripts as a global, so values can be set from C++ and read back through the bound getters,
 * which covers both sides at once. Events gather in a script list that takeEvents() empties, so
 * each check sees only what was raised since the one before.
 */
#include <gtest/gtest.h>

#include <client/objects/localplayer.h>
#include <client/objects/localplayerluafunctions.h>
#include <client/objects/itemluafunctions.h>
#include <tests/objects/creaturefixture.h>

using test::CreatureTest;

namespace {

// The player is neither placed on the map nor given to the game; the setters and getters tested
// here work without both.
class LocalPlayerStatsTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The inventory test passes items to a script handler that calls getId on them, so the
        // item bindings are needed too.
        registerItemLuaFunctions();
        registerLocalPlayerLuaFunctions();
        m_player = LocalPlayerPtr(new LocalPlayer);
        g_lua.pushObject(m_player);
        g_lua.setGlobal("player");
    }
    void TearDown() override
    {
        // The global is cleared before the fixture lets go of the player, because the script state
        // is shared with later tests.
        g_lua.pushNil();
        g_lua.setGlobal("player");
        m_player = nullptr;
        CreatureTest::TearDown();
    }

    LocalPlayerPtr m_player;
};

// A value of -1 means not set yet, and the first change then reports -1 as the old value. States
// start at 0 instead.
TEST_F(LocalPlayerStatsTest, StartsUnknown)
{
    EXPECT_EQ(test::evalLua("player:getHealth() .. ' ' .. player:getMana() .. ' ' .. player:getSkillLevel(0)"),
              "-1 -1 -1");
    EXPECT_EQ(test::evalLua("player:getStates() .. ' ' .. tostring(player:isPremium())"), "0 false");
    EXPECT_EQ(m_player->getBaseSpeed(), -1);
    EXPECT_TRUE(m_player->isLocalPlayer());
    EXPECT_TRUE(m_player->isPlayer());
}

TEST_F(LocalPlayerStatsTest, EachSetterRaisesItsEventOnlyOnAChange)
{
    record(m_player,
           {"onHealthChange", "onManaChange", "onLevelChange", "onMagicLevelChange", "onFreeCapacityChange",
            "onTotalCapacityChange", "onExperienceChange", "onBaseMagicLevelChange", "onSoulChange", "onStaminaChange",
            "onRegenerationChange", "onOfflineTrainingChange", "onStatesChange", "onVocationChange",
            "onBlessingsChange", "onPremiumChange", "onSkillChange", "onBaseSkillChange"});
    // Each row pairs a setter call with the event it must raise: the name, the new values, then
    // the old ones. The premium event carries only the new value. The rows share one player and
    // run in order, so the last two depend on earlier ones: health 150 of 200 becomes 150 of 210,
    // and both the new and the old pair are reported although one number changed.
    const std::pair<std::function<void()>, const char*> steps[] = {
        {[&] { m_player->setHealth(150, 200); }, "onHealthChange 150 200 -1 -1"},
        {[&] { m_player->setMana(10, 20); }, "onManaChange 10 20 -1 -1"},
        {[&] { m_player->setLevel(8, 50); }, "onLevelChange 8 50 -1 -1"},
        {[&] { m_player->setMagicLevel(3, 10); }, "onMagicLevelChange 3 10 -1 -1"},
        {[&] { m_player->setFreeCapacity(400.5); }, "onFreeCapacityChange 400.5 -1"},
        {[&] { m_player->setTotalCapacity(500); }, "onTotalCapacityChange 500 -1"},
        {[&] { m_player->setExperience(4200); }, "onExperienceChange 4200 -1"},
        {[&] { m_player->setBaseMagicLevel(2); }, "onBaseMagicLevelChange 2 -1"},
        {[&] { m_player->setSoul(100); }, "onSoulChange 100 -1"},
        {[&] { m_player->setStamina(2520); }, "onStaminaChange 2520 -1"},
        {[&] { m_player->setRegenerationTime(30); }, "onRegenerationChange 30 -1"},
        {[&] { m_player->setOfflineTrainingTime(720); }, "onOfflineTrainingChange 720 -1"},
        {[&] { m_player->setStates(4); }, "onStatesChange 4 0"},
        {[&] { m_player->setVocation(2); }, "onVocationChange 2 0"},
        {[&] { m_player->setBlessings(31); }, "onBlessingsChange 31 0"},
        {[&] { m_player->setPremium(true); }, "onPremiumChange true"},
        {[&] { m_player->setSkill(Qzc::Skill(12), 40, 7); }, "onSkillChange 12 40 7 -1 -1"},
        {[&] { m_player->setBaseSkill(Qzc::Skill(0), 35); }, "onBaseSkillChange 0 35 -1"},
        // Only one of a pair changes.
        {[&] { m_player->setHealth(150, 210); }, "onHealthChange 150 210 150 200"},
        {[&] { m_player->setSkill(Qzc::Skill(12), 40, 8); }, "onSkillChange 12 40 8 40 7"},
    };
    for(const auto& [step, event] : steps) {
        step();
        EXPECT_EQ(takeEvents(), event);
        // A second call with equal values must stay silent, or scripts would react to every
        // repeated update.
        step(); // the same values again
        EXPECT_EQ(takeEvents(), "") << event;
    }
    // Reads back what the rows left behind, including the later values of the two that were set
    // twice: 8 percent and a maximum of 210.
    EXPECT_EQ(test::evalLua("player:getSkillLevel(12) .. ' ' .. player:getSkillLevelPercent(12) .. ' ' .. "
                            "player:getSkillBaseLevel(0) .. ' ' .. player:getMaxHealth()"),
              "40 8 35 210");
}

TEST_F(LocalPlayerStatsTest, SpellsReachScriptsAsArrays)
{
    // table.concat joins only array parts, so this handler proves that both lists arrive as
    // arrays. The first old list is empty, which leaves nothing after "old".
    test::runLua(R"lua(
        function player:onSpellsChange(spells, old)
            events[#events + 1] = "new " .. table.concat(spells, ",") .. " old " .. table.concat(old, ",")
        end
    )lua");
    m_player->setSpells({1, 5, 9});
    // An equal list raises no event, hence two entries for three calls.
    m_player->setSpells({1, 5, 9});
    m_player->setSpells({2});
    EXPECT_EQ(takeEvents(), "new 1,5,9 old ; new 2 old 1,5,9");
}

TEST_F(LocalPlayerStatsTest, IndexesOutsideTheTablesAreRefused)
{
    record(m_player, {"onSkillChange", "onBaseSkillChange", "onInventoryChange"});
    // A refused index shows up only as a logged error, so the output is captured from before the
    // first call.
    test::StdoutCapture capture;
    // Index 13 is the first past the skills, as 12 is accepted by the test above; -1 checks the
    // lower end.
    m_player->setSkill(Qzc::Skill(13), 1, 1);
    m_player->setSkill(Qzc::Skill(-1), 1, 1);
    m_player->setBaseSkill(Qzc::Skill(13), 1);
    // One bad slot comes from a script and one from C++; both must be reported by the same
    // function.
    test::runLua("player:setInventoryItem(16, nil)");
    m_player->setInventoryItem(Qzc::InventorySlot(-1), Item::create(100));
    g_dispatcher.poll();
    std::vector<std::string> errors;
    // Other errors may be logged as well, so only those with "invalid" count: five calls give five
    // errors, in the order of the calls.
    for(const std::string& error : capture.errors())
        if(error.find("invalid") != std::string::npos)
            errors.push_back(error);
    ASSERT_EQ(errors.size(), 5u) << capture.text();
    EXPECT_NE(errors[0].find("invalid skill"), std::string::npos);
    EXPECT_NE(errors[0].find("LocalPlayer::setSkill"), std::string::npos);
    EXPECT_NE(errors[1].find("LocalPlayer::setSkill"), std::string::npos);
    EXPECT_NE(errors[2].find("LocalPlayer::setBaseSkill"), std::string::npos);
    for(size_t i : {3u, 4u}) {
        EXPECT_NE(errors[i].find("invalid slot"), std::string::npos);
        EXPECT_NE(errors[i].find("LocalPlayer::setInventoryItem"), std::string::npos);
    }
    // A refused value changes nothing, so no event may reach scripts.
    EXPECT_EQ(takeEvents(), "");

    // The getters answer a bad index with -1 instead of failing; the three answers are joined
    // without a space.
    for(const char* index : {"13", "-1", "1000"})
        EXPECT_EQ(test::evalLua(std::string("player:getSkillLevel(") + index + ") .. player:getSkillBaseLevel(" +
                                index + ") .. player:getSkillLevelPercent(" + index + ")"),
                  "-1-1-1")
            << index;
    // For a bad slot the answer is nil, the same as for an empty one.
    EXPECT_EQ(test::evalLua("player:getInventoryItem(16)"), "nil");
    EXPECT_EQ(test::evalLua("player:getInventoryItem(-1)"), "nil");
}

TEST_F(LocalPlayerStatsTest, InventoryChangesPassTheOldItem)
{
    // The handler writes "nil" for a missing item, since joining a nil value to a string is an
    // error in Lua.
    test::runLua(R"lua(
        function player:onInventoryChange(slot, item, old)
            events[#events + 1] = slot .. " " .. (item and item:getId() or "nil") .. " " .. (old and old:getId() or "nil")
        end
    )lua");
    const ItemPtr first = Item::create(100);
    const ItemPtr second = Item::create(101);
    m_player->setInventoryItem(Qzc::InventorySlot(3), first);
    // Setting the item that is already there raises nothing, so four calls leave three events.
    m_player->setInventoryItem(Qzc::InventorySlot(3), first);
    m_player->setInventoryItem(Qzc::InventorySlot(3), second);
    // A null item empties the slot; the handler gets nil as the new item and 101 as the old one.
    m_player->setInventoryItem(Qzc::InventorySlot(3), nullptr);
    EXPECT_EQ(takeEvents(), "3 100 nil; 3 101 100; 3 nil 101");
    EXPECT_EQ(m_player->getInventoryItem(Qzc::InventorySlot(3)), nullptr);
}

} // namespace
