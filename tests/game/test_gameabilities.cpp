/*
 * Tests the ability calls of g_game: queries by slot, casts on creatures and on the ground, rank
 * upgrades and the choice of tab targets. The tests write straight into the shared ability state,
 * as a server's messages would have filled it, then call g_game and look at the result and at what
 * was sent. Time comes from a manual clock, so cooldowns and the age of the identity snapshot can
 * be compared to the millisecond. A creature is accepted as a target through its entry in that
 * snapshot, which ties its id to one particular object.
 */
#include <client/game/abilitystate.h>
#include <client/map/map.h>
#include <client/objects/localplayer.h>
#include <client/objects/monster.h>
#include <client/objects/player.h>
#include <tests/game/sessionfixture.h>
#include <tests/support/manualclock.h>

namespace {

// An online session with a monster (id 40) and a player (id 50) on the local player's floor, and
// an ability state of session 9 whose server clock runs 100000 ms ahead of the frame clock.
class GameAbilitiesTest : public GameSessionTest
{
protected:
    // The clock takes over from the current time and then stands still until a test advances it.
    // Creatures get their id and position before they are added to the map.
    void SetUp() override
    {
        GameSessionTest::SetUp();
        login();
        m_clock = std::make_unique<ManualClock>(stdext::millis());
        g_game.processGameStart();
        player()->setId(1);
        player()->setPosition(Position(100, 100, 7));
        g_map.addCreature(g_game.getLocalPlayer());
        g_game.getLocalPlayer()->onAppear();
        monster->setId(40);
        other->setId(50);
        for(const CreaturePtr& creature : {monster, other}) {
            creature->setPosition(Position(101, 100, 7));
            creature->setHealthPercent(100);
            g_map.addCreature(creature);
            creature->onAppear();
        }

        state().session = 9;
        state().clockOffset = 100000;
        state().identitiesTime = now();
        // Each identity gets the stamp id + 1000, so the monster's is 1040, and the serial of the
        // object itself. With another serial the entry no longer vouches for that creature.
        for(const CreaturePtr& creature : {g_game.getLocalPlayer(), monster, other})
            state().identities[creature->getId()] = {true, creature->getId() + 1000, 0, 0,
                                                     creature->getInstanceSerial()};
        // Throws away what the login and the set-up sent, so a test sees its own messages alone.
        sent();
    }
    void TearDown() override
    {
        for(uint32 id : {1u, 40u, 50u})
            g_map.removeCreatureById(id);
        GameSessionTest::TearDown();
        m_clock = nullptr;
    }

    static AbilityState& state() { return abilityState(); }
    static double now() { return AbilityState::clientNow(); }
    static LocalPlayer* player() { return static_cast<LocalPlayer*>(g_game.getLocalPlayer().get()); }
    // Fills the slot's ability and targeting mode and nothing else; names, mana, cooldowns and
    // ranks stay as they were.
    void grant(uint8 slot, uint16 abilityId, int mode)
    {
        state().slotAbilities[slot] = abilityId;
        state().slotTargetModes[slot] = mode;
    }
    // Whether the last call sent a cast, ground cast or upgrade (each takes a request sequence).
    bool sentRequest()
    {
        // Compares with the sequence seen at the previous call and then remembers the new one.
        // Each answer thus covers the time since the last question, and asking twice in a row
        // gives false the second time.
        const bool sent = state().requestSequence != m_lastRequest;
        m_lastRequest = state().requestSequence;
        return sent;
    }

    std::unique_ptr<ManualClock> m_clock;
    CreaturePtr monster{new Monster};
    CreaturePtr other{new Player};
    uint32 m_lastRequest = 0;
};

TEST_F(GameAbilitiesTest, QueriesReadTheSlotsLowByteAndDefaultToNothing)
{
    grant(0, 20, 3);
    state().slotNames[0] = "Nova";
    state().slotMana[0] = 40;
    // Cooldown totals are keyed by ability id, 20 here, unlike the names and mana above, which are
    // keyed by slot.
    state().cooldownTotals[20] = 6000;
    state().championKit = "kit";
    state().rankRows[0] = {{"id", 20}, {"nextBonus", 4321}};
    state().rankPointsTotal = 7;
    state().rankPointsSpent = 3;
    // 256 is 0x100, whose low byte is 0, so this reads slot 0.
    EXPECT_EQ(test::evalLua("g_game.getAbility(256)"), "20");
    EXPECT_EQ(test::evalLua("g_game.getAbilityName(256)"), "Nova");
    EXPECT_EQ(test::evalLua("g_game.getAbilityMana(0)"), "40");
    EXPECT_EQ(test::evalLua("g_game.getAbilityMode(0)"), "3");
    EXPECT_EQ(test::evalLua("g_game.getAbilityCooldownTotal(0)"), "6000");
    EXPECT_EQ(test::evalLua("g_game.getAbilityRankField(0, 'nextBonus')"), "4321");
    EXPECT_EQ(test::evalLua("g_game.getAbilityRankField(0, 'other')"), "0");
    EXPECT_EQ(test::evalLua("g_game.getAbilityUnspent()"), "4");
    EXPECT_EQ(test::evalLua("g_game.getChampionKit()"), "kit");
    // An empty slot gives an empty name, ability 0 and mode 0, which join to "00".
    EXPECT_EQ(test::evalLua("g_game.getAbilityName(1) .. g_game.getAbility(1) .. g_game.getAbilityMode(1)"), "00");
}

TEST_F(GameAbilitiesTest, CooldownsAndActiveTimesAreNeverNegative)
{
    grant(0, 20, 1);
    const uint32 server = state().serverNow(now());
    // End times are in server time and unsigned. Zero and a time 5 ms in the past must both give
    // 0, where a plain subtraction would go negative or wrap; 1500 ms ahead gives 1500.
    const std::vector<std::pair<uint32, int>> cases = {{0, 0}, {server - 5, 0}, {server + 1500, 1500}};
    for(const auto& [end, expected] : cases) {
        state().cooldownEnds[20] = end;
        EXPECT_EQ(g_game.getAbilityCooldown(0), expected) << end;
    }

    // The first of the local player's own presentations of that ability with style 2 or 3.
    const uint32 stamp = 1001;
    state().presentations[1] = {1, 20, 0, 1, stamp, 0, server + 100, 0, 1};     // style 1
    state().presentations[2] = {2, 20, 0, 1, stamp + 1, 0, server + 200, 0, 2}; // other stamp
    state().presentations[3] = {3, 20, 0, 1, stamp, 0, server + 300, 0, 3};
    state().presentations[4] = {4, 20, 0, 1, stamp, 0, server + 400, 0, 2};
    // Entry 1 fails on its style and entry 2 on its stamp, so entry 3 answers with 300. Entry 4
    // fits as well but comes later.
    EXPECT_EQ(g_game.getAbilityActive(0), 300);
    state().presentations[3].endTime = server - 10;
    // The first match decides even once it has ended: entry 4 still has 400 ms left, yet the
    // answer is 0.
    EXPECT_EQ(g_game.getAbilityActive(0), 0);
    state().identities[1].serial = 0; // the snapshot saw another object under the id
    state().presentations[3].endTime = server + 300;
    EXPECT_EQ(g_game.getAbilityActive(0), 0);
}

TEST_F(GameAbilitiesTest, CastsByTargetingMode)
{
    grant(0, 20, 3);
    grant(1, 21, 1);
    grant(2, 22, 5);
    grant(3, 23, 6);
    const CreaturePtr self = g_game.getLocalPlayer();
    struct Case
    {
        int slot;
        CreaturePtr creature;
        bool result;
    };
    // Mode 3 casts with or without a creature, mode 1 takes the monster but not the player, mode 5
    // the reverse, and mode 6 accepts the caster and the monster alike. Slot 4 was never granted,
    // and 256 again means slot 0.
    const std::vector<Case> cases = {
        {0, monster, true},  {0, nullptr, true},  {1, monster, true},   {1, other, false},
        {1, nullptr, false}, {2, other, true},    {2, monster, false},  {3, self, true},
        {3, monster, true},  {4, monster, false}, {256, monster, true},
    };
    for(const Case& c : cases) {
        EXPECT_EQ(g_game.castAbility(c.slot, c.creature), c.result) << c.slot;
        EXPECT_EQ(sentRequest(), c.result) << c.slot;
    }

    // A monster whose identity belongs to an earlier object under its id, or a removed one.
    state().identities[40].serial = 0;
    EXPECT_FALSE(g_game.castAbility(1, monster));
    state().identities.erase(1);
    EXPECT_FALSE(g_game.castAbility(3, self));
    EXPECT_FALSE(sentRequest());

    // Without a session the cast is not sent, yet the call succeeds; nor at the last sequence.
    state().session = 0;
    EXPECT_TRUE(g_game.castAbility(0, nullptr));
    EXPECT_FALSE(sentRequest());
    state().session = 9;
    // One more request would wrap the sequence to 0, so none is sent. The remembered value moves
    // along with it, or sentRequest() would take this assignment for a request.
    state().requestSequence = UINT32_MAX;
    m_lastRequest = UINT32_MAX;
    EXPECT_TRUE(g_game.castAbility(0, nullptr));
    EXPECT_FALSE(sentRequest());
}

TEST_F(GameAbilitiesTest, CastsCarryTheTargetsIdAndStampOnTheWire)
{
    grant(0, 20, 3);
    grant(1, 21, 4);
    grant(2, 22, 6);
    grant(3, 23, 2);
    state().rankSchema = 2;
    state().rankRevision = 5;
    state().rankPointsTotal = 1;
    state().rankRows[1] = {{"id", 21}, {"rank", 1}, {"cap", 3}};
    EXPECT_TRUE(g_game.castAbility(0, other));
    EXPECT_TRUE(g_game.castAbility(1, monster));
    EXPECT_TRUE(g_game.castAbility(2, g_game.getLocalPlayer()));
    EXPECT_TRUE(g_game.castGroundAbility(3, Position(102, 103, 7)));
    EXPECT_TRUE(g_game.upgradeAbility(1));
    // After the session 9 come the sequence, the slot and the ability. The mode 3 cast sends 0 0
    // although a creature was passed, while modes 4 and 6 send id and stamp, as in 40 1040. Ground
    // casts and upgrades draw on the same sequence as creature casts.
    EXPECT_EQ(sent(), (std::vector<std::string>{"55 ability 17 2 9 1 0 20 0 0", "55 ability 17 2 9 2 1 21 40 1040",
                                                "55 ability 17 2 9 3 2 22 1 1001", "55 ability 17 5 9 4 3 23 102,103,7",
                                                "55 ability 17 6 9 5 1 21 2 1 5"}));
}

TEST_F(GameAbilitiesTest, GroundCastsNeedAGroundSlotAndAValidPosition)
{
    grant(0, 20, 2);
    grant(1, 21, 1);
    // A default Position is not valid, so even a ground slot refuses it.
    EXPECT_FALSE(g_game.castGroundAbility(0, Position()));
    EXPECT_FALSE(g_game.castGroundAbility(1, Position(100, 100, 7)));
    EXPECT_FALSE(sentRequest());
    EXPECT_TRUE(g_game.castGroundAbility(0, Position(100, 100, 7)));
    EXPECT_TRUE(sentRequest());
}

TEST_F(GameAbilitiesTest, UpgradesNeedRanksPointsAndRoom)
{
    grant(0, 20, 1);
    state().rankSchema = 1;
    state().rankRevision = 2;
    state().rankPointsTotal = 3;
    // The row must name the slot's ability and have its rank below the cap: 1 of 2 here, with
    // three points unspent. The changes below take away the points, then the room, then the
    // matching id.
    state().rankRows[0] = {{"id", 20}, {"rank", 1}, {"cap", 2}};
    EXPECT_TRUE(g_game.upgradeAbility(0));
    EXPECT_TRUE(sentRequest());

    state().rankPointsSpent = 3;
    EXPECT_FALSE(g_game.upgradeAbility(0));
    state().rankPointsSpent = 0;
    state().rankRows[0]["rank"] = 2;
    EXPECT_FALSE(g_game.upgradeAbility(0));
    state().rankRows[0] = {{"id", 21}, {"rank", 1}, {"cap", 2}};
    EXPECT_FALSE(g_game.upgradeAbility(0));
    state().rankRevision = 0;
    EXPECT_FALSE(g_game.upgradeAbility(0));
    EXPECT_FALSE(sentRequest());
}

TEST_F(GameAbilitiesTest, TabTargetsAreFreshTargetableMonsters)
{
    EXPECT_TRUE(g_game.isTabTarget(monster));
    EXPECT_FALSE(g_game.isTabTarget(other));
    EXPECT_FALSE(g_game.isTabTarget(nullptr));
    state().identities[40].targetable = false;
    EXPECT_FALSE(g_game.isTabTarget(monster));
    state().identities[40].targetable = true;
    // A snapshot 1001 ms old is too stale to offer targets, even though nothing about the monster
    // has changed.
    m_clock->advance(1001);
    EXPECT_FALSE(g_game.isTabTarget(monster));
    state().identitiesTime = now();
    // Floor 6 is not the player's floor 7. The snapshot was renewed just before, so the floor
    // alone causes the refusal.
    monster->setPosition(Position(101, 100, 6));
    EXPECT_FALSE(g_game.isTabTarget(monster));
}

} // namespace
