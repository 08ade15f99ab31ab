/*
 * Checks how the handlers for the player's own messages turn wire bytes into player state, game
 * state and script events. The tests set a version and features with useVersion(), build a record
 * with Wire and pass it to one handler through parse(), so no server is involved. Version and
 * features decide which fields exist and how wide they are, and a wrong choice shifts every later
 * field; the cases therefore also check values near the end of a record. The player lives on
 * through the cases of a loop, so values left by one case can be seen by the next.
 */
#include <tests/game/protocolfixture.h>

namespace {

using namespace prototest;
using Qzc::GameFeature;

// Gives these tests a suite name of their own on top of the shared fixture.
class PlayerMessagesTest : public ProtocolGameTest
{};

// A statistics record with the values that differ between cases; those that stay the same are
// written in stats() and checked in the loop.
struct StatsCase
{
    const char* name;
    int version;
    std::vector<GameFeature> features;
    Wire wire;
    double freeCapacity;
    double totalCapacity;
    double experience;
    double baseMagicLevel;
    double baseSpeed;
    double stamina;
    double offlineTraining;
};

// Health 150/200, level 8 at 40 %, mana 30/60, magic level 3 at 20 %, soul 100; the fields
// between vary by case.
Wire stats(bool wide, const std::function<void(Wire&)>& capacityAndExperience,
           const std::function<void(Wire&)>& afterLevel, const std::function<void(Wire&)>& afterMagic,
           const std::function<void(Wire&)>& tail)
{
    // The four callbacks mark the places where optional fields go: after maximum health, after the
    // level percent, between magic level and its percent, and after soul. The wide flag switches
    // health and mana together to 32 bits.
    Wire w;
    if(wide)
        w.u32(150).u32(200);
    else
        w.u16(150).u16(200);
    capacityAndExperience(w);
    w.u16(8).u8(40);
    afterLevel(w);
    if(wide)
        w.u32(30).u32(60);
    else
        w.u16(30).u16(60);
    w.u8(3);
    afterMagic(w);
    w.u8(20).u8(100);
    tail(w);
    return w;
}

// Stands in where a case has no optional fields at that place.
void none(Wire&) {}

TEST_F(PlayerMessagesTest, StatisticsFollowTheFeaturesAndVersion)
{
    // Free capacity 1500 is in hundredths for all versions here but 760, so it reads as 15.0 there
    // and as 1500 in 760. Experience follows in 32 bits.
    const auto narrowCapacity = [](Wire& w) { w.u16(1500).u32(4200); };
    // The expected values follow from the wire: 123456 becomes 1234.56 and a total of 500000
    // becomes 5000, while 5000000000 needs the 64-bit experience. Without a base magic level on
    // the wire the magic level 3 serves as the base. The experience bonus is not compared, but its
    // size matters: 5 bytes up to 1096 and 10 above, and a wrong size would spoil the mana behind
    // it.
    const std::vector<StatsCase> cases = {
        {"760 keeps the capacity whole",
         760,
         {},
         stats(false, narrowCapacity, none, none, none),
         1500.0,
         0,
         4200,
         3,
         0,
         0,
         0},
        {"other versions divide it",
         761,
         {},
         stats(false, narrowCapacity, none, none, none),
         15.0,
         0,
         4200,
         3,
         0,
         0,
         0},
        {"wide capacity, total capacity, wide experience, base skills",
         1000,
         {Qzc::WideFreeCapacity, Qzc::CarryCapacityTotal, Qzc::WideExperience, Qzc::BaseSkillLevels, Qzc::WideHealth},
         stats(
             true, [](Wire& w) { w.u32(123456).u32(500000).u64(5000000000ull); }, none, [](Wire& w) { w.u8(2); },
             [](Wire& w) { w.u16(220); }),
         1234.56,
         5000,
         5000000000.0,
         2,
         220,
         0,
         0},
        {"stamina, regeneration and training up to 1096",
         1096,
         {Qzc::StaminaStat, Qzc::RegenTimer, Qzc::TrainingTimeStat, Qzc::ExperienceBonusStat},
         stats(
             false, narrowCapacity, [](Wire& w) { w.u8(2).u32(150); }, none,
             [](Wire& w) { w.u16(2400).u16(60).u16(90); }),
         15.0,
         0,
         4200,
         3,
         0,
         2400,
         90},
        {"above 1096 the bonus is five words and training carries three more bytes",
         1097,
         {Qzc::TrainingTimeStat, Qzc::ExperienceBonusStat},
         stats(
             false, narrowCapacity, [](Wire& w) { w.u16(1).u16(2).u16(3).u16(4).u16(5); }, none,
             [](Wire& w) { w.u16(90).u16(7).u8(1); }),
         15.0,
         0,
         4200,
         3,
         0,
         0,
         90},
    };
    for(const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        useVersion(c.version, c.features);
        // Records without a speed are expected to give 0. Starting from -1 shows that the handler
        // wrote that 0 and did not merely leave the old value.
        m_player->setBaseSpeed(-1);
        parse(&ProtocolGame::parsePlayerStats, c.wire);
        EXPECT_EQ(m_player->getHealth(), 150);
        EXPECT_EQ(m_player->getMaxHealth(), 200);
        EXPECT_DOUBLE_EQ(m_player->getFreeCapacity(), c.freeCapacity);
        EXPECT_DOUBLE_EQ(m_player->getTotalCapacity(), c.totalCapacity);
        EXPECT_DOUBLE_EQ(m_player->getExperience(), c.experience);
        EXPECT_EQ(m_player->getLevel(), 8);
        EXPECT_EQ(m_player->getLevelPercent(), 40);
        EXPECT_EQ(m_player->getMana(), 30);
        EXPECT_EQ(m_player->getMaxMana(), 60);
        EXPECT_EQ(m_player->getMagicLevel(), 3);
        EXPECT_EQ(m_player->getMagicLevelPercent(), 20);
        EXPECT_EQ(m_player->getBaseMagicLevel(), c.baseMagicLevel);
        EXPECT_EQ(m_player->getSoul(), 100);
        EXPECT_EQ(m_player->getBaseSpeed(), c.baseSpeed);
        EXPECT_EQ(m_player->getStamina(), c.stamina);
        EXPECT_EQ(m_player->getOfflineTrainingTime(), c.offlineTraining);
    }
}

TEST_F(PlayerMessagesTest, StatisticsRaiseThePlayersEventsInOrder)
{
    // Every handler appends its own name, so the joined table gives the order of the calls and
    // would also show a repeated one.
    test::runLua(R"(
        order = {}
        local player = g_game.getLocalPlayer()
        for _, name in ipairs({'onHealthChange', 'onFreeCapacityChange', 'onTotalCapacityChange',
            'onExperienceChange', 'onLevelChange', 'onManaChange', 'onMagicLevelChange',
            'onBaseMagicLevelChange', 'onStaminaChange', 'onSoulChange', 'onBaseSpeedChange',
            'onRegenerationChange', 'onOfflineTrainingChange'}) do
            player[name] = function() order[#order + 1] = name end
        end
    )");
    useVersion(1000, {Qzc::BaseSkillLevels, Qzc::StaminaStat, Qzc::RegenTimer, Qzc::TrainingTimeStat});
    // The tail holds stamina 2400, base speed 220, regeneration 60 and training 90, in this order.
    parse(&ProtocolGame::parsePlayerStats,
          stats(
              false, [](Wire& w) { w.u16(1500).u32(4200); }, none, [](Wire& w) { w.u8(2); },
              [](Wire& w) { w.u16(2400).u16(220).u16(60).u16(90); }));
    // The order is not that of the wire: soul comes before stamina in the record, yet its event
    // follows the stamina event. The total capacity event is raised as well, although this record
    // carries no such field.
    EXPECT_EQ(test::evalLua("table.concat(order, ' ')"),
              "onHealthChange onFreeCapacityChange onTotalCapacityChange onExperienceChange onLevelChange "
              "onManaChange onMagicLevelChange onBaseMagicLevelChange onStaminaChange onSoulChange "
              "onBaseSpeedChange onRegenerationChange onOfflineTrainingChange");
}

TEST_F(PlayerMessagesTest, SkillsReadSevenOrThirteenWithTheirWidths)
{
    // Seven narrow skills without base levels: the base level is the level.
    useVersion(1000);
    // Each skill is two bytes, level and percent, with different values per skill so that a
    // swapped or shifted read shows.
    Wire seven;
    for(int i = 0; i < 7; ++i)
        seven.u8(10 + i).u8(i);
    parse(&ProtocolGame::parsePlayerSkills, seven);
    for(int i = 0; i < 7; ++i) {
        EXPECT_EQ(m_player->getSkillLevel(static_cast<Qzc::Skill>(i)), 10 + i);
        EXPECT_EQ(m_player->getSkillBaseLevel(static_cast<Qzc::Skill>(i)), 10 + i);
        EXPECT_EQ(m_player->getSkillLevelPercent(static_cast<Qzc::Skill>(i)), i);
    }

    // Thirteen wide skills with wide base levels; the last six carry no percent.
    useVersion(1098, {Qzc::ThirteenSkills, Qzc::WideSkillLevels, Qzc::BaseSkillLevels, Qzc::WideBaseSkills});
    // Level and base level take 16 bits each and lie above 255, so a narrow read could not return
    // them. Skills 0 to 6 add a percent byte, which makes five bytes, and skills 7 to 12 have
    // four.
    Wire thirteen;
    for(int i = 0; i < 13; ++i) {
        thirteen.u16(300 + i).u16(200 + i);
        if(i <= 6)
            thirteen.u8(50 + i);
    }
    parse(&ProtocolGame::parsePlayerSkills, thirteen);
    for(int i = 0; i < 13; ++i) {
        const auto skill = static_cast<Qzc::Skill>(i);
        EXPECT_EQ(m_player->getSkillLevel(skill), 300 + i);
        EXPECT_EQ(m_player->getSkillBaseLevel(skill), 200 + i);
        EXPECT_EQ(m_player->getSkillLevelPercent(skill), i <= 6 ? 50 + i : 0);
    }

    // Narrow base levels beside wide levels.
    useVersion(1000, {Qzc::WideSkillLevels, Qzc::BaseSkillLevels});
    // Each skill is four bytes: a wide level, a narrow base level and the percent.
    Wire mixed;
    for(int i = 0; i < 7; ++i)
        mixed.u16(400).u8(7).u8(1);
    parse(&ProtocolGame::parsePlayerSkills, mixed);
    // Looking at the last skill is enough for the widths, since a wrong one would have moved
    // everything before it.
    EXPECT_EQ(m_player->getSkillBaseLevel(static_cast<Qzc::Skill>(6)), 7);
}

// A handler, the record it reads and the events expected from it, written as one text in the order
// they are raised.
struct EventCase
{
    const char* name;
    int version;
    std::vector<GameFeature> features;
    Handler handler;
    Wire wire;
    const char* events;
};

TEST_F(PlayerMessagesTest, GameEventsCarryTheWireValues)
{
    // A death without the optional bytes counts as type 0 with a penalty of 100. The penalty byte
    // is read for type 0 only: with type 1 the record ends after the type and 100 is reported. For
    // the modes the third byte becomes a boolean, so 2 gives true, and the PVP mode is 0 when the
    // record has no byte for it.
    const std::vector<EventCase> cases = {
        {"death without features", 1000, {}, &ProtocolGame::parseDeath, Wire(), "onDeath(0,100)"},
        {"death type 1 has no penalty",
         1000,
         {Qzc::DeathKindByte, Qzc::DeathPenalty},
         &ProtocolGame::parseDeath,
         Wire().u8(1),
         "onDeath(1,100)"},
        {"death type 0 has a penalty",
         1000,
         {Qzc::DeathKindByte, Qzc::DeathPenalty},
         &ProtocolGame::parseDeath,
         Wire().u8(0).u8(30),
         "onDeath(0,30)"},
        {"penalty without death type",
         1000,
         {Qzc::DeathPenalty},
         &ProtocolGame::parseDeath,
         Wire().u8(50),
         "onDeath(0,50)"},
        {"modes without pvp",
         1000,
         {},
         &ProtocolGame::parsePlayerModes,
         Wire().u8(1).u8(1).u8(0),
         "onFightModeChange(1) onChaseModeChange(1) onSafeFightChange(false) onPVPModeChange(0)"},
        {"modes with pvp",
         1000,
         {Qzc::PvpModeByte},
         &ProtocolGame::parsePlayerModes,
         Wire().u8(3).u8(0).u8(2).u8(2),
         "onFightModeChange(3) onChaseModeChange(0) onSafeFightChange(true) onPVPModeChange(2)"},
    };
    for(const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        useVersion(c.version, c.features);
        // Drops events still waiting, so the comparison below sees only those of this record.
        events();
        parse(c.handler, c.wire);
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(PlayerMessagesTest, GMActionCountsFollowTheVersion)
{
    // The versions stand on both sides of each limit: 839 still reads 32 entries, 840 to 849 read
    // 23, and 850 reads 20.
    for(const auto& [version, count] : {std::pair{839, 32}, {840, 23}, {849, 23}, {850, 20}}) {
        SCOPED_TRACE(version);
        useVersion(version);
        Wire wire;
        // Only the last byte is 9. Finding it at the back of the list shows that the reading
        // stopped at the right entry.
        for(int i = 0; i < count; ++i)
            wire.u8(i == count - 1 ? 9 : 0);
        parse(&ProtocolGame::parseGMActions, wire);
        ASSERT_EQ(g_game.getGMActions().size(), static_cast<size_t>(count));
        EXPECT_EQ(g_game.getGMActions().back(), 9);
    }
}

TEST_F(PlayerMessagesTest, CooldownsGoToTheirGameFieldsAndNothingWithoutThem)
{
    useVersion(1000);
    // No script function is set yet: the record has to be read without an error and must leave no
    // event behind.
    parse(&ProtocolGame::parseSpellCooldown, Wire().u8(4).u32(3000000000u));
    test::runLua(R"(
        function g_game.onSpellCooldown(id, ms) events[#events + 1] = 'spell ' .. id .. ' ' .. ms end
        function g_game.onSpellGroupCooldown(id, ms) events[#events + 1] = 'group ' .. id .. ' ' .. ms end
        function g_game.onMultiUseCooldown(ms) events[#events + 1] = 'multi ' .. ms end
    )");
    // 3000000000 does not fit a signed 32-bit number, so the value must reach the script without
    // turning negative.
    parse(&ProtocolGame::parseSpellCooldown, Wire().u8(4).u32(3000000000u));
    parse(&ProtocolGame::parseSpellGroupCooldown, Wire().u8(2).u32(1500));
    parse(&ProtocolGame::parseMultiUseCooldown, Wire().u32(1000));
    EXPECT_EQ(events(), "spell 4 3000000000 group 2 1500 multi 1000");
}

TEST_F(PlayerMessagesTest, PlayerInfoStatesAndWalkWait)
{
    useVersion(1000, {Qzc::PremiumExpiry, Qzc::WidePlayerState});
    // The bytes are premium, four bytes of expiry, vocation 4, a 16-bit count of 3 and then one
    // byte per spell.
    parse(&ProtocolGame::parsePlayerInfo, Wire().u8(1).u32(99999).u8(4).u16(3).u8(1).u8(7).u8(9));
    EXPECT_TRUE(m_player->isPremium());
    EXPECT_EQ(m_player->getVocation(), 4);
    EXPECT_EQ(m_player->getSpells(), (std::vector<int>{1, 7, 9}));
    parse(&ProtocolGame::parsePlayerState, Wire().u16(0x1234));
    EXPECT_EQ(m_player->getStates(), 0x1234);

    useVersion(1000);
    // Without the expiry field the vocation follows the premium byte at once. A count of 0 has to
    // clear the three spells of the record before.
    parse(&ProtocolGame::parsePlayerInfo, Wire().u8(0).u8(2).u16(0));
    EXPECT_FALSE(m_player->isPremium());
    EXPECT_EQ(m_player->getVocation(), 2);
    EXPECT_TRUE(m_player->getSpells().empty());
    parse(&ProtocolGame::parsePlayerState, Wire().u8(0x21));
    EXPECT_EQ(m_player->getStates(), 0x21);

    // Clears an earlier walk lock first, so that the expiration checked below comes from the 700
    // in the record.
    m_player->unlockWalk();
    parse(&ProtocolGame::parseWalkWait, Wire().u16(700));
    EXPECT_GT(m_player->getWalkLockExpiration(), 0);
    // These calls have no expectation of their own here; they show the layouts the handlers
    // accept. With the action sequence feature the cancelled attack carries four more bytes.
    parse(&ProtocolGame::parseCancelWalk, Wire().u8(2));
    parse(&ProtocolGame::parsePlayerCancelAttack, Wire());
    useVersion(1000, {Qzc::ActionSequence});
    parse(&ProtocolGame::parsePlayerCancelAttack, Wire().u32(12));
}

TEST_F(PlayerMessagesTest, CutRecordsFailWithTheReadersError)
{
    useVersion(1000, {Qzc::DeathKindByte, Qzc::DeathPenalty});
    EXPECT_EQ(failure(&ProtocolGame::parseDeath, Wire()), "InputMessage eof reached");
    // The record promises five spells and holds one, so the reader runs out at the second.
    EXPECT_EQ(failure(&ProtocolGame::parsePlayerInfo, Wire().u8(1).u8(2).u16(5).u8(1)), "InputMessage eof reached");
    // The record ends after the health value, where the maximum health should follow.
    EXPECT_EQ(failure(&ProtocolGame::parsePlayerStats, Wire().u16(1)), "InputMessage eof reached");
}

} // namespace
