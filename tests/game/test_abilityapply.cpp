/*
 * Feeds ability messages, built as bytes by the fake server's wire helpers, through
 * AbilityMessage::read and apply, and checks what they leave in an AbilityState. The fixture holds
 * that state, the frame clock and the sequence counter, so messages within a test build on one
 * another. A state message comes first, since it adopts the session and can set the clock offset
 * that melee impacts need. Later messages must carry that session and a newer sequence to have an
 * effect.
 */
#include <gtest/gtest.h>

#include <client/game/abilitymessage.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <framework/net/inputmessage.h>

#include <tools/net/fakegameserver/abilitywire.h>

namespace {

using namespace fakegame;

constexpr uint32_t kSession = 77;

// A fresh ability state fed with built messages at a chosen frame clock time.
class AbilityApplyTest : public ::testing::Test
{
protected:
    AbilityMessage::Event feed(const std::string& bytes)
    {
        InputMessage message;
        message.setBuffer(bytes);
        // read() expects the message's first byte to be consumed already, so it is dropped here.
        message.getU8();
        return AbilityMessage::read(message).apply(state, now);
    }
    // The counter goes up before use, so the first header has sequence 1. Feed each header once
    // and in order, or the sequence check ignores its message.
    AbilityHeader next(uint8_t kind, uint8_t version = 17) { return {version, kind, kSession, ++sequence, 50000}; }
    // A state message that makes the clock offset valid: server time 50000 at frame time `now`.
    void start(std::vector<AbilityGrant> grants = {})
    {
        // Echoing `now` gives a round trip of 0, so with the default clock the offset becomes
        // 50000 - 10000 = 40000.
        feed(abilityStateMessage(next(1), static_cast<uint32_t>(now), "kit", grants));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(state.clockOffsetValid);
    }

    AbilityState state;
    double now = 10000;
    uint32_t sequence = 0;
};

TEST_F(AbilityApplyTest, SequenceZeroAdoptsTheSessionOnly)
{
    // The headers are written out here because next() starts at sequence 1.
    const auto event = feed(abilityStateMessage({17, 1, kSession, 0, 50000}, 0, "kit", {{1, 20, 0, 1}}));
    EXPECT_EQ(event.type, AbilityMessage::Event::None);
    EXPECT_EQ(state.session, kSession);
    EXPECT_TRUE(state.slotAbilities.empty());
    EXPECT_EQ(feed(abilityStateMessage({17, 1, kSession, 1, 50000}, 0, "kit", {{1, 20, 0, 1}})).type,
              AbilityMessage::Event::StateChanged);
    EXPECT_EQ(state.slotAbilities.at(1), 20);
    // Other sessions, and a sequence that is not newer, change nothing.
    EXPECT_EQ(feed(abilityStateMessage({17, 1, kSession + 1, 5, 50000}, 0, "other", {})).type,
              AbilityMessage::Event::None);
    EXPECT_EQ(feed(abilityStateMessage({17, 1, kSession, 1, 50000}, 0, "again", {})).type, AbilityMessage::Event::None);
    EXPECT_EQ(state.championKit, "kit");
    EXPECT_EQ(state.lastSequence, 1u);
}

TEST_F(AbilityApplyTest, StateIsAFullSnapshotAndSetsTheClockOffset)
{
    now = 10000.5;
    // Grant fields in order: slot, ability id, cooldown end, target mode, mana, name, value,
    // cooldown total.
    feed(abilityStateMessage(next(1), 9000, "kit", {{2, 20, 300, 3, 40, "Nova", 9, 600}, {0, 21, 0, 1}}));
    EXPECT_TRUE(state.clockOffsetValid);
    // The round trip counts whole milliseconds, 10000 - 9000, while the offset subtracts the
    // unrounded clock: 500 + 50000 - 10000.5 = 40499.5.
    EXPECT_DOUBLE_EQ(state.clockOffset, 500 + 50000 - now); // half the 1000 ms round trip
    EXPECT_EQ(state.slotNames.at(2), "Nova");
    EXPECT_EQ(state.slotMana.at(2), 40);
    EXPECT_EQ(state.slotTargetModes.at(2), 3);
    EXPECT_EQ(state.slotValues.at(2), 9u);
    EXPECT_EQ(state.cooldownTotals.at(20), 600u);

    // An echo 2001 ms old keeps the offset; a version below 17 empties the totals.
    const double offset = state.clockOffset;
    now = 20000;
    feed(abilityStateMessage(next(1, 16), 17999, "", {{3, 22, 0, 1}}));
    EXPECT_DOUBLE_EQ(state.clockOffset, offset);
    EXPECT_EQ(state.slotAbilities, (std::map<uint8, uint16>{{3, 22}}));
    EXPECT_TRUE(state.cooldownTotals.empty());
    EXPECT_TRUE(state.slotNames.contains(3) && !state.slotNames.contains(2));
}

TEST_F(AbilityApplyTest, VersionOneGrantIsTheTimeBomb)
{
    // The grant gives just slot, ability id and cooldown end; the name, mana and target mode are
    // still expected in the state.
    feed(abilityStateMessage(next(1, 1), 0, "", {{0, 20, 0}}));
    EXPECT_EQ(state.slotNames.at(0), "Time Bomb");
    EXPECT_EQ(state.slotMana.at(0), 10);
    EXPECT_EQ(state.slotTargetModes.at(0), 1);
    EXPECT_FALSE(state.slotValues.contains(0));
}

TEST_F(AbilityApplyTest, CastResultsMergeCooldownsAndReportTheRequest)
{
    start({{0, 20, 5, 1}, {1, 21, 6, 1}});
    // Only ability 20 is named, so 21 keeps its end of 6 from the snapshot. A rejection updates
    // cooldowns too.
    const auto rejected = feed(castResultMessage(next(3), 12, 4, {20, 900, 0}, {}));
    EXPECT_EQ(rejected.type, AbilityMessage::Event::CastResult);
    EXPECT_FALSE(rejected.accepted);
    EXPECT_EQ(rejected.reason, 4);
    EXPECT_EQ(rejected.requestSequence, 12u);
    EXPECT_EQ(state.cooldownEnds, (std::map<uint16, uint32>{{20, 900}, {21, 6}}));

    // The last list carries cooldowns of further abilities; 22 is stored although no slot holds
    // it.
    const auto accepted = feed(castResultMessage(next(2), 13, 0, {21, 950, 2000}, {{22, 960, 3000}}));
    EXPECT_TRUE(accepted.accepted);
    EXPECT_EQ(accepted.reason, 0);
    EXPECT_EQ(state.cooldownEnds.at(21), 950u);
    EXPECT_EQ(state.cooldownTotals.at(22), 3000u);
}

TEST_F(AbilityApplyTest, IdentitiesTakeTheSerialOfTheCreatureKnownNow)
{
    start();
    CreaturePtr creature(new Creature);
    creature->setId(40);
    g_map.addCreature(creature);
    feed(identitySnapshotMessage(next(4), {{40, 41, 0, 0, true}, {50, 51}}, {{5, 20}}));
    // The serial was copied into the state during feed, so the creature can leave the process-wide
    // map before the checks.
    g_map.removeCreatureById(40);
    EXPECT_EQ(state.identities.at(40).serial, creature->getInstanceSerial());
    EXPECT_EQ(state.identities.at(50).serial, 0u);
    EXPECT_DOUBLE_EQ(state.identitiesTime, now);
    EXPECT_TRUE(state.presentations.contains(5));
}

TEST_F(AbilityApplyTest, LandedAndEndedPresentations)
{
    start();
    AbilityPresentationWire landing{5, 20};
    landing.effectId = 12;
    AbilityPresentationWire ending{6, 20};
    ending.style = 3;
    feed(identitySnapshotMessage(next(4), {}, {landing, ending}));

    // Coordinates travel as 256ths, so 256 * 33 arrives as 33. Landing moves the presentation from
    // presentations to groundEffects under the same id, 5.
    feed(presentationOutcomeMessage(next(5), landing, 0, 256 * 33, 256 * 65, 7));
    const GroundEffect& ground = state.groundEffects.at(5);
    EXPECT_DOUBLE_EQ(ground.x, 33);
    EXPECT_DOUBLE_EQ(ground.y, 65);
    EXPECT_EQ(ground.floor, 7);
    EXPECT_EQ(ground.presentation.effectId, 12);
    EXPECT_FALSE(state.presentations.contains(5));

    feed(presentationOutcomeMessage(next(6), ending, 0, 0, 0, 7)); // outcome 0: no record
    EXPECT_TRUE(state.endedPresentations.empty());
    feed(presentationOutcomeMessage(next(6), ending, 1, 0, 0, 7));
    EXPECT_TRUE(state.endedPresentations.contains(6));
    EXPECT_TRUE(state.presentations.empty());
}

TEST_F(AbilityApplyTest, ChainEventsPassTheGateIntoTheStore)
{
    start();
    ChainEventWire e{3, 0, 0, 49800, 50800, 49800, 256 * 64, 256 * 96, 7, 5, 6};
    feed(chainEventMessage(next(7), e));
    e.endFlag = 1;
    e.pointTime = 49900;
    feed(chainEventMessage(next(7), e));
    // The key holds the chain id in the upper 32 bits and the segment plus one in the lower, so
    // segment 0 of chain 3 ends in 1.
    const uint64 segment0 = (uint64(3) << 32) + 1;
    EXPECT_TRUE(state.chainEvents.at(segment0).finished);
    EXPECT_EQ(state.chainEvents.at(segment0).path.size(), 2u);

    // End flag 1 finished segment 0 alone, so the chain still takes segment 1.
    e.segment = 1;
    e.endFlag = 0;
    feed(chainEventMessage(next(7), e));
    EXPECT_TRUE(state.chainEvents.contains(segment0 + 1));

    e.endFlag = 2; // cancels the chain: the gate refuses all later events
    feed(chainEventMessage(next(7), e));
    e.segment = 2;
    e.endFlag = 0;
    feed(chainEventMessage(next(7), e));
    EXPECT_FALSE(state.chainEvents.contains(segment0 + 2));
    // The refused event still used up its sequence number.
    EXPECT_EQ(state.lastSequence, sequence);
}

TEST_F(AbilityApplyTest, MeleeImpactsNeedAValidOffsetAndATimelyEvent)
{
    // The session is adopted, but the echo is too old to give an offset.
    feed(abilityStateMessage(next(1), static_cast<uint32_t>(now) - 3000, "", {}));
    MeleeImpactWire impact{40, 41, 50000, 256 * 10, 256 * 20, 7, 3};
    feed(meleeImpactMessage(next(8), impact));
    EXPECT_TRUE(state.meleeImpacts.empty());
    // The state message was 1 and the dropped impact 2: dropping an impact does not hold back the
    // sequence.
    EXPECT_EQ(state.lastSequence, 2u);

    start();
    feed(identitySnapshotMessage(next(4), {{40, 41}}, {}));
    // No creature 40 is on the map here, so a serial of 99 can only have come from this identity.
    state.identities.at(40).serial = 99;
    // Server time is now 10000 + 40000 = 50000, which puts these events 1001 ms back and 251 ms
    // ahead, each just outside the window.
    for(uint32_t eventTime : {48999u, 50251u}) // more than 1000 ms back, more than 250 ms ahead
        feed(meleeImpactMessage(next(8), {40, 41, eventTime, 0, 0, 7, 3}));
    EXPECT_TRUE(state.meleeImpacts.empty());

    feed(meleeImpactMessage(next(8), impact));
    // Impacts are keyed by the sequence of their message, which is the counter's value right after
    // feed.
    const MeleeImpact& stored = state.meleeImpacts.at(sequence);
    EXPECT_EQ(stored.attackerSerial, 99u);
    EXPECT_DOUBLE_EQ(stored.x, 10);
    EXPECT_DOUBLE_EQ(stored.y, 20);
    EXPECT_DOUBLE_EQ(stored.createdAt, now);

    impact.attackerStamp = 42; // another stamp: no serial
    feed(meleeImpactMessage(next(8), impact));
    EXPECT_EQ(state.meleeImpacts.at(sequence).attackerSerial, 0u);
}

TEST_F(AbilityApplyTest, MeleeImpactsAreBoundedAndAgeOut)
{
    start();
    for(int i = 0; i < 130; ++i)
        feed(meleeImpactMessage(next(8), {40, 41, 50000}));
    EXPECT_EQ(state.meleeImpacts.size(), 128u);
    now += 2001;
    // 12001 + 37999 is still 50000, so the new impact is timely while the stored ones are 2001 ms
    // old by the frame clock. Without this step the new one would be dropped as late.
    state.clockOffset -= 2001; // the server clock stands still
    feed(meleeImpactMessage(next(8), {40, 41, 50000}));
    EXPECT_EQ(state.meleeImpacts.size(), 1u);
}

TEST_F(AbilityApplyTest, RankStateReplacesTheRanks)
{
    start();
    RankRowWire row;
    row.slot = 1;
    row.id = 20;
    row.values[0] = 2;
    row.values[1] = 5;
    const auto event = feed(rankStateMessage(next(9), {3, 8, 10, 4, 6, {row}}));
    EXPECT_EQ(event.type, AbilityMessage::Event::StateChanged);
    EXPECT_EQ(state.rankSchema, 3);
    EXPECT_EQ(state.rankPointsTotal, 10u);
    // Row values are stored by field name; values[1] is the one under "cap".
    EXPECT_EQ(state.rankRows.at(1).at("cap"), 5u);
    EXPECT_EQ(state.rankRows.at(1).size(), 13u);
    feed(rankStateMessage(next(9), {1, 0, 0, 0, 1, {}}));
    EXPECT_TRUE(state.rankRows.empty());
}

} // namespace
