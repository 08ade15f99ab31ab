/*
 * Compares the requests byte for byte with their expected layout, numbers low byte first. All
 * builders read one AbilityState, and cast, groundCast and upgrade advance its requestSequence, so
 * the order of the calls decides the expected bytes.
 */
#include <gtest/gtest.h>

#include <client/game/abilityrequest.h>
#include <client/game/abilitystate.h>
#include <framework/net/outputmessage.h>
#include <tests/support/bytes.h>

namespace {

using test::bytes;

// A refused request is a null message; "none" lets it be compared like bytes.
std::string body(const OutputMessagePtr& message)
{
    return message ? message->getBuffer() : "none";
}

TEST(AbilityRequest, ExactBytesOfEveryRequest)
{
    AbilityState state;
    EXPECT_EQ(body(AbilityRequest::sync(state, 0x01020304)), bytes({55, 17, 1, 4, 3, 2, 1}));
    EXPECT_EQ(body(AbilityRequest::cast(state, 1, 2, 3, 4)), "none"); // no session yet

    state.session = 0x0A0B0C0D;
    state.requestSequence = 6;
    state.rankSchema = 3;
    state.rankRevision = 0x11;
    state.rankRows[2] = {{"id", 0x0102}, {"rank", 5}};
    // The sync carries the caller's 9 and leaves the sequence at 6, so the cast after it sends 7.
    EXPECT_EQ(body(AbilityRequest::sync(state, 9)), bytes({55, 17, 3, 13, 12, 11, 10, 9, 0, 0, 0}));
    EXPECT_EQ(body(AbilityRequest::cast(state, 1, 0x0203, 0x04050607, 8)),
              bytes({55, 17, 2, 13, 12, 11, 10, 7, 0, 0, 0, 1, 3, 2, 7, 6, 5, 4, 8, 0, 0, 0}));
    EXPECT_EQ(body(AbilityRequest::groundCast(state, 3, 0x0203, Position(0x0102, 0x0304, 7))),
              bytes({55, 17, 5, 13, 12, 11, 10, 8, 0, 0, 0, 3, 3, 2, 2, 1, 4, 3, 7}));
    // The caller gives just the slot; id, schema, rank and revision come from the state.
    EXPECT_EQ(body(AbilityRequest::upgrade(state, 2)),
              bytes({55, 17, 6, 13, 12, 11, 10, 9, 0, 0, 0, 2, 2, 1, 3, 0, 5, 0, 0, 0, 0x11, 0, 0, 0}));
    EXPECT_EQ(state.requestSequence, 9u);

    // No row for the slot, or no sequence left: nothing, and the sequence stays.
    EXPECT_EQ(body(AbilityRequest::upgrade(state, 1)), "none");
    // One more increment would wrap to 0.
    state.requestSequence = UINT32_MAX;
    EXPECT_EQ(body(AbilityRequest::cast(state, 1, 2, 3, 4)), "none");
    EXPECT_EQ(state.requestSequence, UINT32_MAX);
}

} // namespace
