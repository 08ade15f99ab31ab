/*
 * Runs messages built by the fake server's wire builders through AbilityMessage::read, to pin both
 * what the reader accepts and what it refuses. Valid messages go through readWhole, which demands
 * that no byte is left over, and their bodies are then compared with the values put in. Broken
 * ones go through failureOf, which turns the outcome into text that a table can compare. The
 * helpers at, row and chain supply valid starting values, so a refusal in the table comes from the
 * field or byte that the case changed.
 */
#include <gtest/gtest.h>

#include <client/game/abilitymessage.h>
#include <framework/net/inputmessage.h>
#include <framework/stdext/exception.h>

#include <tools/net/fakegameserver/abilitywire.h>

namespace {

using namespace fakegame;

// Reads one built message (its opcode byte first) and checks that it was read to its end.
AbilityMessage readWhole(const std::string& bytes)
{
    // The opcode has to be taken off first, because read starts at the byte after it. A failed
    // EXPECT does not stop the function, so the body is still parsed and returned.
    InputMessage message;
    message.setBuffer(bytes);
    EXPECT_EQ(message.getU8(), 55);
    AbilityMessage result = AbilityMessage::read(message);
    EXPECT_TRUE(message.eof()) << message.getUnreadSize() << " bytes unread";
    return result;
}

// Gives the text of the reader's exception, or "accepted" when it returns normally. Another
// exception type is not caught here and fails the test by itself. Unread bytes are not checked, so
// "accepted" says less than readWhole does.
std::string failureOf(const std::string& bytes)
{
    InputMessage message;
    message.setBuffer(bytes);
    message.getU8();
    try {
        AbilityMessage::read(message);
    } catch(const stdext::exception& e) {
        return e.what();
    }
    return "accepted";
}

// The version selects the layout and the kind selects the body; the remaining header values are
// the same for all tests.
AbilityHeader at(uint8_t version, uint8_t kind, uint32_t sequence = 1)
{
    return {version, kind, 77, sequence, 1000};
}

// Fills in just enough for a row the reader takes when 1 <= rank <= cap. The 4321 is a marker that
// has to come back under the name "nextBonus".
RankRowWire row(uint8_t slot, uint16_t id, uint32_t rank, uint32_t cap)
{
    RankRowWire r;
    r.slot = slot;
    r.id = id;
    r.values[0] = rank;
    r.values[1] = cap;
    r.extras[1] = 4321;
    return r;
}

// The point time lies strictly between start and end, so a test can push it over either side by
// changing that field alone.
ChainEventWire chain()
{
    ChainEventWire e;
    e.startTime = 1000;
    e.endTime = 2000;
    e.pointTime = 1500;
    return e;
}

// Every kind that a version knows, built at that version, is read to its end.
TEST(AbilityMessageRead, EveryKindReadsWholeAtEveryVersion)
{
    // The first value, 5, is the key under which the presentation is looked up again, and the
    // last, 1, is its style.
    const AbilityPresentationWire presentation{5, 6, 7, 8, 9, 10, 11, 12, 1};
    // The list holds the first version of each change checked below (2, 3, 5, 7, 13, 14, 15, 17)
    // and some versions between them.
    for(uint8_t v : {1, 2, 3, 5, 6, 7, 9, 12, 13, 14, 15, 17}) {
        SCOPED_TRACE(int(v));
        const AbilityMessage state =
            readWhole(abilityStateMessage(at(v, 1), 5, "kit", {{1, 20, 300, 1, 40, "Fire", 9, 600}}));
        const auto& s = std::get<AbilityMessage::StateBody>(state.body);
        EXPECT_EQ(s.slotAbilities.at(1), 20);
        EXPECT_EQ(s.cooldownEnds.at(20), 300u);
        // A field that the version does not carry must come back as its empty default and must not
        // shift the fields after it. At version 1 the kit is "", from version 2 it is "kit".
        EXPECT_EQ(s.championKit, v >= 2 ? "kit" : "");
        EXPECT_EQ(s.slotValues.contains(1), v >= 3);
        EXPECT_EQ(s.cooldownTotals.contains(20), v == 17);

        const AbilityMessage accepted = readWhole(castResultMessage(at(v, 2), 3, 0, {20, 300, 600}, {{21, 400, 700}}));
        // The cooldown of ability 20 is part of the result itself, while that of 21 travels in the
        // extra list, which counts from version 3. Hence one entry at version 2 and two at version
        // 3.
        EXPECT_EQ(std::get<AbilityMessage::CastResultBody>(accepted.body).cooldowns.size(), v >= 3 ? 2u : 1u);
        readWhole(castResultMessage(at(v, 3), 3, 9, {20, 300, 0}, {}));

        const AbilityMessage identities =
            readWhole(identitySnapshotMessage(at(v, 4), {{40, 41, 42, 43, true}}, {presentation}));
        const auto& i = std::get<AbilityMessage::IdentityBody>(identities.body);
        EXPECT_EQ(i.identities.at(40).stamp, 41u);
        // Of the identity {40, 41, 42, 43, true}, the 43 arrives from version 13 and the flag from
        // version 14. Version 13 therefore gives 43 and not targetable.
        EXPECT_EQ(i.identities.at(40).statusEndB, v >= 13 ? 43u : 0u);
        EXPECT_EQ(i.identities.at(40).targetable, v >= 14);
        EXPECT_EQ(i.presentations.at(5).style, v >= 3 ? 1 : 0);

        readWhole(presentationOutcomeMessage(at(v, 5), presentation, 1, 256, 512, 7));
        readWhole(presentationOutcomeMessage(at(v, 6), presentation, 1, 256, 512, 7));
        // Kinds 7, 8 and 9 start at versions 5, 7 and 15. Sent at a lower version they are
        // refused, as the table in the next test shows for versions 4, 6 and 14.
        if(v >= 5)
            readWhole(chainEventMessage(at(v, 7), chain()));
        if(v >= 7)
            readWhole(meleeImpactMessage(at(v, 8), {}));
        if(v >= 15) {
            const AbilityMessage rank = readWhole(rankStateMessage(at(v, 9), {4, 5, 10, 3, 6, {row(2, 20, 1, 3)}}));
            EXPECT_EQ(std::get<AbilityMessage::RankBody>(rank.body).rankRows.at(2).at("nextBonus"), 4321u);
        }
    }
}

TEST(AbilityMessageRead, MalformedMessagesFailWithTheirText)
{
    const auto grant = [](uint8_t slot, uint16_t id, uint8_t mode) { return AbilityGrant{slot, id, 0, mode}; };
    const auto state = [](uint8_t v, std::vector<AbilityGrant> grants) {
        return abilityStateMessage(at(v, 1), 0, "", grants);
    };
    const auto presentationStyle = [](uint8_t v, uint8_t style) {
        AbilityPresentationWire p;
        p.style = style;
        return identitySnapshotMessage(at(v, 4), {}, {p});
    };
    // The change is applied to a valid event before it is encoded, so the builder writes the bad
    // value in its proper place.
    const auto chainWith = [](auto change) {
        ChainEventWire e = chain();
        change(e);
        return chainEventMessage(at(17, 7), e);
    };
    // A default MeleeImpactWire is itself valid, as the previous test reads one whole, so no
    // helper like chain is needed.
    const auto melee = [](auto change) {
        MeleeImpactWire m;
        change(m);
        return meleeImpactMessage(at(17, 8), m);
    };
    const auto rank = [](uint32_t total, uint32_t spent, uint16_t schema, std::vector<RankRowWire> rows) {
        return rankStateMessage(at(17, 9), {schema, 0, total, spent, 1, rows});
    };
    // Byte 0 is the opcode, byte 1 the version and byte 2 the kind, so the replace calls alter the
    // header after the body was built. Many cases sit one step past a limit: five grants where
    // four slots exist, 129 identities, floor 16, and an end time of 61001, which is 60001 ms
    // after the start at 1000. The last case cuts a valid message short, so its text comes from
    // InputMessage and not from the ability reader.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {state(18, {}), "Unknown ability version"},
        {state(0, {}), "Unknown ability version"},
        {rank(0, 0, 0, {}).replace(1, 1, 1, char(14)), "Unknown ability event"},
        {meleeImpactMessage(at(6, 8), {}), "Unknown ability event"},
        {chainEventMessage(at(4, 7), chain()), "Unknown ability event"},
        {state(17, {}).replace(2, 1, 1, char(10)), "Unknown ability event"},
        {state(17, {grant(0, 1, 1), grant(1, 2, 1), grant(2, 3, 1), grant(3, 4, 1), grant(0, 5, 1)}),
         "Ability grant limit"},
        {state(17, {grant(4, 1, 1)}), "Invalid ability slot"},
        {state(17, {grant(0, 0, 1)}), "Invalid ability slot"},
        {state(2, {grant(0, 1, 3)}), "Ability targeting mode"},
        {state(8, {grant(0, 1, 2)}), "Ability targeting mode"},
        {state(11, {grant(0, 1, 6)}), "Ability targeting mode"},
        {state(17, {grant(0, 1, 7)}), "Ability targeting mode"},
        {castResultMessage(at(17, 2), 1, 0, {}, std::vector<AbilityCooldown>(5)), "Ability cooldown limit"},
        {identitySnapshotMessage(at(17, 4), std::vector<AbilityIdentity>(129), {}), "Ability identity limit"},
        {identitySnapshotMessage(at(17, 4), {}, std::vector<AbilityPresentationWire>(129)), "Ability effect limit"},
        {presentationStyle(5, 2), "Ability presentation"},
        {presentationStyle(9, 3), "Ability presentation"},
        {presentationStyle(15, 4), "Ability presentation"},
        {presentationStyle(17, 5), "Ability presentation"},
        {presentationOutcomeMessage(at(17, 5), {}, 1, 0, 0, 16), "Ability floor"},
        {chainWith([](ChainEventWire& e) { e.chainId = 0; }), "Chain event"},
        {chainWith([](ChainEventWire& e) { e.endFlag = 3; }), "Chain event"},
        {chainWith([](ChainEventWire& e) { e.floor = 16; }), "Chain event"},
        {chainWith([](ChainEventWire& e) { e.x = 2097120u * 256u; }), "Chain event"},
        {chainWith([](ChainEventWire& e) { e.endTime = 61001; }), "Chain event"},
        {chainWith([](ChainEventWire& e) { e.pointTime = 2001; }), "Chain event"},
        {chainWith([](ChainEventWire& e) { e.pointTime = 999; }), "Chain event"},
        {chainWith([](ChainEventWire& e) { e.missileType = 16; }), "Chain event"},
        {chainWith([](ChainEventWire& e) { e.effectId = 26; }), "Chain event"},
        {melee([](MeleeImpactWire& m) { m.attackerStamp = 0; }), "Melee impact"},
        {melee([](MeleeImpactWire& m) { m.y = 2097120u * 256u; }), "Melee impact"},
        {melee([](MeleeImpactWire& m) { m.effectId = 0; }), "Melee impact"},
        {rank(65535, 0, 0, {}), "Rank state"},
        {rank(3, 4, 0, {}), "Rank state"},
        {rank(3, 0, 5, {}), "Rank state"},
        {rank(3, 0, 0, std::vector<RankRowWire>(5, row(0, 1, 1, 1))), "Rank state"},
        {rank(3, 0, 0, {row(0, 1, 0, 1)}), "Rank row"},
        {rank(3, 0, 0, {row(0, 1, 1, 65536)}), "Rank row"},
        {rank(3, 0, 0, {row(0, 1, 3, 2)}), "Rank row"},
        {rank(3, 0, 0, {row(4, 1, 1, 1)}), "Rank row"},
        {state(17, {grant(0, 1, 1)}).substr(0, 30), "InputMessage eof reached"},
    };
    for(const auto& [bytes, text] : cases)
        EXPECT_EQ(failureOf(bytes), text) << "case of " << bytes.size() << " bytes";
}

TEST(AbilityMessageRead, ChainLimitsAtTheirEdgesAreAccepted)
{
    // These are the accepted neighbours of refused cases above: an end 60000 ms after the start, a
    // point exactly at the end, and an x one step of 256 below the refused one. Missile type 34891
    // passes although 16 does not, so the accepted types are not one range from zero.
    ChainEventWire e = chain();
    e.endTime = 61000;
    e.pointTime = 61000;
    e.missileType = 34891;
    e.effectId = 25;
    e.x = 2097119u * 256u;
    EXPECT_EQ(failureOf(chainEventMessage(at(17, 7), e)), "accepted");
    // Spent may equal the total, and rank may equal the cap. A total of 65534 is accepted where
    // 65535 is refused, yet a row may hold 65535.
    EXPECT_EQ(failureOf(rankStateMessage(at(15, 9), {4, 0, 65534, 65534, 1, {row(3, 1, 65535, 65535)}})), "accepted");
}

} // namespace
