// The client codec against the twin codec: one case table judged by both, and the client's
// frames read back by the twin.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <client/arena/arenanet.h>
#include <framework/net/outputmessage.h>

#include "twincodec.h"

namespace tw = arenatwin;

namespace {

// 64 lower-case hex digits. The digest cases cut one off, or replace the first by a capital A so
// that the length stays right.
const std::string kDigest = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The two verdicts are kept apart because a payload can be framed correctly and still break a rule
// of its content. No row is valid without also being one frame.
struct CodecCase
{
    const char* name;
    tw::Bytes payload;
    bool oneFrame; // the payload holds exactly one frame of version 1
    bool valid;    // and that frame is a server frame that keeps every rule
};

// Takes any bytes as the body, so it also builds status frames of the wrong length.
tw::Bytes status(const tw::Bytes& body)
{
    return tw::frame(18, body);
}

// Sequence 1 and server time 1000 are fixed; only the players vary.
tw::Bytes snapshotWith(const std::vector<tw::Player>& players)
{
    return tw::frame(17, tw::snapshotBody(1, 1000, players));
}

tw::Bytes matchWith(const std::vector<tw::Fighter>& fighters, const std::vector<tw::Item>& items = {})
{
    return tw::frame(22, tw::matchStateBody(1, 1000, fighters, items));
}

// A dead fighter that keeps the rules: every life value has to be 0. The case with 100 percent
// starts from this one and breaks just that.
tw::Fighter deadFighter()
{
    tw::Fighter f;
    f.alive = 0;
    f.defeated = 1;
    f.hp = f.hpCap = 0;
    f.percent = 0;
    f.marker = 0;
    return f;
}

// Each pair is a passive's kind and its value. The order is kept as given, because the order is
// one of the rules under test.
tw::Fighter withPassives(std::vector<std::pair<uint8_t, uint32_t>> passives)
{
    tw::Fighter f;
    f.passives = std::move(passives);
    return f;
}

tw::Item itemAt(double x)
{
    tw::Item item;
    item.x = x;
    return item;
}

// countdownEnd is an absolute time. The cases reckon from the server time 1000, so 11000 means
// +10000.
tw::Bytes phaseWith(uint8_t phase, uint8_t result, uint64_t countdownEnd)
{
    tw::Phase p;
    p.phase = phase;
    p.result = result;
    p.countdownEnd = countdownEnd;
    return tw::frame(42, tw::phaseBody(p));
}

// The shot starts at 1000, so the usual end of 2000 lasts one second and 11001 lasts 10001 ms, one
// more than allowed. Target and sequence are open because an opening needs sequence 0, while a
// continuation needs a sequence above 0 and no target.
tw::Bytes sampleWith(uint8_t kind, uint8_t event, uint32_t target, uint32_t sequence, uint64_t endMs = 2000)
{
    tw::Shot s;
    s.kind = kind;
    s.event = event;
    s.target = target;
    s.sequence = sequence;
    s.endMs = endMs;
    return tw::frame(20, tw::sampleBody(s));
}

tw::Bytes cat(tw::Bytes a, const tw::Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string repeat(size_t n)
{
    return std::string(n, 'x');
}

// The one table that both codecs are held to. Most limits come as a pair, the last value allowed
// and the first one refused, so that an off-by-one on either side shows. Text limits count bytes,
// not characters: 64 pass for a name and 65 fail. Deadlines are measured from the server time in
// the same frame: with 5000, a deadline of 65000 passes and 65001 fails.
std::vector<CodecCase> codecCases()
{
    // Neither is a usable coordinate, and a plain range test lets NaN through if it only asks
    // whether the value is too small or too large.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    tw::Player edge;
    // The largest coordinate a snapshot may carry; one more is refused.
    edge.x = edge.y = 536862719;
    tw::Player beyond = edge;
    beyond.x = 536862720;
    tw::Player fast;
    fast.speed = 256001;
    tw::Player high;
    high.z = 16;
    tw::Player other;
    // A second slot, for the valid pair of players. Used twice it breaks the rule that a slot
    // appears once, and with a third player the rule on their number.
    other.slot = 2;
    tw::Fighter deadWithPercent = deadFighter();
    deadWithPercent.percent = 100;
    // A running boost time needs its effect bit, so the time alone makes the frame invalid.
    tw::Fighter boostWithoutBit;
    boostWithoutBit.boostMs = 100;
    // The sound frame that the framing cases are made from, by doubling it or adding a byte.
    const tw::Bytes good = status(tw::statusBody(9));
    // A frame is a 4-byte header and a body, and the header's length counts the body alone: a
    // length of 2 with one byte behind it is incomplete. A 2048-byte status body is still one
    // frame but no valid status, whose body has two bytes; 2049 already fails as a frame. The
    // payload of 8193 bytes is 4 + 8189, with a length field of 2048. Passives must rise strictly
    // by kind, so 3 5 6 passes while 5 3 and 3 3 fail.
    return {
        {"status code", good, true, true},
        {"empty status body", status({}), true, false},
        {"empty frame of a client type", tw::frame(2, {}), true, false},
        {"two frames", cat(good, good), false, false},
        {"trailing byte", cat(good, {0}), false, false},
        {"type 45", tw::frame(45, {}), true, false},
        {"version 2", tw::frame(18, tw::statusBody(9), 2), false, false},
        {"body 2048", status(tw::Bytes(2048, 0)), true, false},
        {"body 2049", status(tw::Bytes(2049, 0)), false, false},
        {"payload 8193", tw::frameWithLength(18, tw::Bytes(8189, 0), 2048), false, false},
        {"short header", {2, 0, 1}, false, false},
        {"length beyond payload", tw::frameWithLength(18, {9}, 2), false, false},
        {"name of 64 bytes", tw::frame(41, tw::offerBody(1, 10, 10, 0, repeat(64))), true, true},
        {"name of 65 bytes", tw::frame(41, tw::offerBody(1, 10, 10, 0, repeat(65))), true, false},
        {"empty queue text", tw::frame(40, tw::queueBody(0, 0, "")), true, true},
        {"empty opponent", tw::frame(41, tw::offerBody(1, 10, 10, 0, "")), true, false},
        {"queue text of 160 bytes", tw::frame(40, tw::queueBody(1, 64, repeat(160))), true, true},
        {"queue text of 161 bytes", tw::frame(40, tw::queueBody(1, 64, repeat(161))), true, false},
        {"queued at position 0", tw::frame(40, tw::queueBody(1, 0, "")), true, false},
        {"bool of 2", tw::frame(40, tw::queueBody(2, 1, "")), true, false},
        {"bytes C3 A9", tw::frame(40, tw::queueBody(0, 0, "caf\xC3\xA9")), true, true},
        {"byte 7F", tw::frame(40, tw::queueBody(0, 0, "a\x7F")), true, false},
        {"byte 0A", tw::frame(40, tw::queueBody(0, 0, "a\n")), true, false},
        {"float 3000000.0", matchWith({}, {itemAt(3000000.0)}), true, true},
        {"float -3000000.0", matchWith({}, {itemAt(-3000000.0)}), true, true},
        {"float 3000000.000001", matchWith({}, {itemAt(3000000.000001)}), true, false},
        {"float NaN", matchWith({}, {itemAt(nan)}), true, false},
        {"float infinity", matchWith({}, {itemAt(inf)}), true, false},
        {"dead player", matchWith({deadFighter()}), true, true},
        {"dead player at 100 percent", matchWith({deadWithPercent}), true, false},
        {"boost time without its bit", matchWith({boostWithoutBit}), true, false},
        {"passives 3 5 6", matchWith({withPassives({{3, 1}, {5, 2}, {6, 1}})}), true, true},
        {"passives 5 3", matchWith({withPassives({{5, 1}, {3, 1}})}), true, false},
        {"passives 3 3", matchWith({withPassives({{3, 1}, {3, 1}})}), true, false},
        {"passive 4", matchWith({withPassives({{4, 1}})}), true, false},
        {"passive of value 0", matchWith({withPassives({{3, 0}})}), true, false},
        {"deadline +0", tw::frame(41, tw::offerBody(1, 5000, 5000, 1, "Brom")), true, true},
        {"deadline +60000", tw::frame(41, tw::offerBody(1, 5000, 65000, 1, "Brom")), true, true},
        {"deadline +60001", tw::frame(41, tw::offerBody(1, 5000, 65001, 1, "Brom")), true, false},
        {"deadline before now", tw::frame(41, tw::offerBody(1, 5000, 4999, 1, "Brom")), true, false},
        {"countdown +10000", phaseWith(1, 0, 11000), true, true},
        {"countdown +10001", phaseWith(1, 0, 11001), true, false},
        {"fight", phaseWith(2, 0, 0), true, true},
        {"fight with a countdown", phaseWith(2, 0, 1000), true, false},
        {"fight with a result", phaseWith(2, 1, 0), true, false},
        {"ended cancelled", phaseWith(3, 4, 0), true, true},
        {"ended without result", phaseWith(3, 0, 0), true, false},
        {"phase 4", phaseWith(4, 0, 0), true, false},
        {"map selection", tw::frame(44, tw::mapBody(1, "storm_vault2", kDigest)), true, true},
        {"map id upper case", tw::frame(44, tw::mapBody(1, "Storm", kDigest)), true, false},
        {"digest of 63", tw::frame(44, tw::mapBody(1, "storm", kDigest.substr(1))), true, false},
        {"digest upper case", tw::frame(44, tw::mapBody(1, "storm", "A" + kDigest.substr(1))), true, false},
        {"map of match 0", tw::frame(44, tw::mapBody(0, "storm", kDigest)), true, false},
        {"player count beyond the body", tw::frame(17, tw::Out().u64(1).u64(1000).u8(1).bytes()), true, false},
        {"list count beyond the body", tw::frame(21, tw::Out().u64(10).u16(2).u64(1).f64(1.0).f64(2.0).bytes()), true,
         false},
        {"list of one point", tw::frame(21, tw::listBody(10, {{1, {1.0, 2.0}}})), true, true},
        {"list of 33", tw::frame(21, tw::listBody(10, std::vector<std::pair<uint64_t, std::pair<double, double>>>(33))),
         true, false},
        {"snapshot at the last world unit", snapshotWith({edge}), true, true},
        {"snapshot beyond the last world unit", snapshotWith({beyond}), true, false},
        {"speed 256001", snapshotWith({fast}), true, false},
        {"floor 16", snapshotWith({high}), true, false},
        {"slot twice", snapshotWith({other, other}), true, false},
        {"three players", snapshotWith({tw::Player{}, other, other}), true, false},
        {"two players", snapshotWith({tw::Player{}, other}), true, true},
        {"sample opening", sampleWith(0, 0, 0, 0), true, true},
        {"sample continuation", sampleWith(8, 5, 0, 1), true, true},
        {"continuation of sequence 0", sampleWith(0, 5, 0, 0), true, false},
        {"continuation with a target", sampleWith(0, 5, 1, 1), true, false},
        {"opening with a sequence", sampleWith(0, 0, 0, 1), true, false},
        {"sample kind 4", sampleWith(4, 0, 0, 0), true, false},
        {"sample lasting 10001", sampleWith(0, 0, 0, 0, 11001), true, false},
        {"stream reset", tw::frame(16, tw::streamResetBody(2, 5)), true, true},
        {"stream reset of slot 3", tw::frame(16, tw::streamResetBody(3, 5)), true, false},
        {"stream reset of stream 0", tw::frame(16, tw::streamResetBody(1, 0)), true, false},
        {"pose record", tw::frame(19, tw::poseBody(5, 1, 2, 3, 3, 8)), true, true},
        {"pose facing 4", tw::frame(19, tw::poseBody(5, 1, 2, 3, 4, 0)), true, false},
        {"pose phase 9", tw::frame(19, tw::poseBody(5, 1, 2, 3, 0, 9)), true, false},
        {"shield block", tw::frame(43, tw::shieldBody(1, 77, 2, 9)), true, true},
        {"shield block event 0", tw::frame(43, tw::shieldBody(1, 77, 2, 0)), true, false},
    };
}

// True only if the first frame uses up the whole payload. extractFrame() takes what it reads out
// of the buffer, so it works on a copy, and bytes left over mean a second frame or trailing data.
// The operands' order matters: empty() says something only after the extraction.
bool clientHoldsOneFrame(const tw::Bytes& payload)
{
    ArenaNet::Bytes buffer = payload;
    ArenaNet::Message message;
    try {
        return payload.size() <= ArenaNet::kMaxPayloadLength && ArenaNet::extractFrame(buffer, message) &&
               buffer.empty();
    } catch(const ArenaNet::ProtocolError&) {
        // A malformed header is reported by throwing, an incomplete frame by returning false; both
        // count as not one frame.
        return false;
    }
}

// Runs the client's full path, framing first and then the rules of the frame's type. The decoded
// value is dropped, since only acceptance counts. Other exception types are not caught and fail
// the test.
bool clientAccepts(const tw::Bytes& payload)
{
    try {
        ArenaNet::decodeServerFrame(ArenaNet::decodePayload(payload));
        return true;
    } catch(const ArenaNet::ProtocolError& e) {
        // Every refusal must carry the same text, whichever rule was broken. A different text
        // fails the test but leaves the verdict as it is.
        EXPECT_STREQ(e.what(), "Invalid development protocol frame");
        return false;
    }
}

} // namespace

// Both codecs are compared with the table rather than with each other, so a mistake they share
// still shows.
TEST(ArenaCodec, ClientAndTwinJudgeEveryCaseAlike)
{
    for(const CodecCase& c : codecCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clientHoldsOneFrame(c.payload), c.oneFrame);
        EXPECT_EQ(tw::holdsOneFrame(c.payload), c.oneFrame);
        EXPECT_EQ(clientAccepts(c.payload), c.valid);
        EXPECT_EQ(tw::serverPayloadValid(c.payload), c.valid);
    }
}

// Data from a stream can stop at any byte, so every proper prefix is tried, from nothing up to 5
// of the 6 bytes. An incomplete frame is neither an error nor consumed: the caller can append more
// and ask again.
TEST(ArenaCodec, ExtractFrameWaitsForWholeFrames)
{
    const tw::Bytes whole = tw::frame(18, tw::statusBody(9));
    ArenaNet::Message message;
    for(size_t n = 0; n < whole.size(); ++n) {
        ArenaNet::Bytes part(whole.begin(), whole.begin() + n);
        EXPECT_FALSE(ArenaNet::extractFrame(part, message));
        EXPECT_EQ(part.size(), n) << "an incomplete frame stays in the buffer";
    }
    ArenaNet::Bytes two = whole;
    two.insert(two.end(), whole.begin(), whole.end());
    ASSERT_TRUE(ArenaNet::extractFrame(two, message));
    EXPECT_EQ(message.type, 18);
    // The status code takes two bytes with the low one first, so 9 becomes 9, 0.
    EXPECT_EQ(message.body, (ArenaNet::Bytes{9, 0}));
    // Only the first frame was taken; the second is left untouched for the next call.
    EXPECT_EQ(two, whole);
}

// The values are picked to expose wrong widths and byte orders: the stream id has eight different
// bytes, and the server time does not fit in 32 bits. Several others sit on their limits, such as
// floor 15, speed 256000 and the last world unit.
TEST(ArenaCodec, DecodedRecordsCarryTheTwinsValues)
{
    tw::Player p;
    p.slot = 2;
    p.stream = 0x1122334455667788ULL;
    p.revision = 9;
    p.x = 13193216;
    p.y = 536862719;
    p.z = 15;
    p.lastInput = 77;
    p.speed = 256000;
    p.frozen = 1;
    const ArenaNet::Snapshot s =
        ArenaNet::decodeSnapshot(ArenaNet::decodePayload(tw::frame(17, tw::snapshotBody(5, 123456789012ULL, {p}))));
    // Asserted rather than expected, because the next lines index the list.
    ASSERT_EQ(s.players.size(), 1u);
    EXPECT_EQ(s.seq, 5u);
    EXPECT_EQ(s.serverTimeMs, 123456789012ULL);
    const ArenaNet::SnapshotPlayer& d = s.players[0];
    EXPECT_EQ(d.slot, 2u);
    EXPECT_EQ(d.streamId, p.stream);
    EXPECT_EQ(d.revision, 9u);
    EXPECT_EQ(d.alive, 1);
    EXPECT_EQ(d.x, p.x);
    EXPECT_EQ(d.y, p.y);
    EXPECT_EQ(d.z, 15);
    EXPECT_EQ(d.lastInput, 77u);
    EXPECT_EQ(d.speed, 256000u);
    EXPECT_TRUE(d.frozen);

    const auto q =
        ArenaNet::decodeQueueStatus(ArenaNet::decodePayload(tw::frame(40, tw::queueBody(1, 4, "caf\xC3\xA9"))));
    // The two bytes above 7F come through unchanged.
    EXPECT_EQ(q.text, "caf\xC3\xA9");
    EXPECT_EQ(q.position, 4);

    tw::Fighter f;
    // Two passives of different kinds, so reading the second one back also proves that the first
    // was read with the right length.
    f.passives = {{3, 2}, {6, 1}};
    tw::Item item;
    item.id = 16;
    // -12.5 has an exact binary form, so the doubles can be compared without a tolerance.
    item.x = -12.5;
    item.y = 3000000.0;
    item.available = 0;
    item.respawnMs = 300000;
    const auto m =
        ArenaNet::decodeMatchState(ArenaNet::decodePayload(tw::frame(22, tw::matchStateBody(3, 4, {f}, {item}))));
    ASSERT_EQ(m.players.size(), 1u);
    ASSERT_EQ(m.players[0].passives.size(), 2u);
    EXPECT_EQ(m.players[0].passives[1].kind, 6);
    ASSERT_EQ(m.pickups.size(), 1u);
    EXPECT_EQ(m.pickups[0].id, 16u);
    EXPECT_EQ(m.pickups[0].x, -12.5);
    EXPECT_EQ(m.pickups[0].respawnMs, 300000u);

    // The short id uses all three sorts of character seen in valid ids here: a lower-case letter,
    // an underscore and a digit.
    const auto ref = ArenaNet::decodeMapRef(ArenaNet::decodePayload(tw::frame(44, tw::mapBody(8, "a_1", kDigest))));
    EXPECT_EQ(ref.mapId, "a_1");
    EXPECT_EQ(ref.digest, kDigest);
}

TEST(ArenaCodec, DecoderRefusesAnotherType)
{
    // decodePayload() checks the framing only, so this message is sound until a decoder of the
    // wrong type gets it. The refusal leaves it usable for the right one.
    const ArenaNet::Message message = ArenaNet::decodePayload(tw::frame(18, tw::statusBody(9)));
    EXPECT_THROW(ArenaNet::decodeSnapshot(message), ArenaNet::ProtocolError);
    EXPECT_EQ(ArenaNet::decodeStatusCode(message).code, 9);
}

TEST(ArenaCodec, EncodeFrameKeepsTheBodyLimit)
{
    // The body is filler and means nothing as a Leave message: encodeFrame() looks at its size,
    // not its content. 4 + 2048 gives the 2052 bytes below, and one more byte throws.
    ArenaNet::Message message{static_cast<uint8_t>(ArenaNet::FrameType::Leave), ArenaNet::Bytes(2048, 7)};
    const ArenaNet::Bytes frame = ArenaNet::encodeFrame(message);
    EXPECT_EQ(frame.size(), 2052u);
    EXPECT_TRUE(tw::holdsOneFrame(frame));
    message.body.push_back(7);
    EXPECT_THROW(ArenaNet::encodeFrame(message), ArenaNet::ProtocolError);
}

TEST(ArenaCodec, TwinReadsEveryClientFrame)
{
    using namespace ArenaNet;
    // Sends a client message through the real encoder and lets the twin parse the bytes. The
    // result is empty when the twin refuses the frame, so it is asserted before its fields are
    // read.
    const auto read = [](const Message& m) { return tw::readClientPayload(encodeFrame(m)); };

    const auto moveWithout = read(makeMoveMessage(4, 10, 13, 0));
    ASSERT_TRUE(moveWithout);
    // A server time of 0 means none, and the 8-byte field is then left out: 17 bytes instead of
    // 25. The twin reads its absence as 0.
    EXPECT_EQ(makeMoveMessage(4, 10, 13, 0).body.size(), 17u);
    EXPECT_EQ(moveWithout->revision, 4u);
    EXPECT_EQ(moveWithout->sequence, 10u);
    EXPECT_EQ(moveWithout->directions, 13);
    EXPECT_EQ(moveWithout->serverTimeMs, 0u);

    const auto move = read(makeMoveMessage(4, 11, 2, 987654321));
    ASSERT_TRUE(move);
    EXPECT_EQ(makeMoveMessage(4, 11, 2, 987654321).body.size(), 25u);
    EXPECT_EQ(move->serverTimeMs, 987654321u);

    const auto facing = read(makeFacingMessage(4, 12, 7));
    ASSERT_TRUE(facing);
    EXPECT_EQ(facing->type, 3);
    EXPECT_EQ(facing->facing, 7);

    // Both coordinates have exact binary forms, and one is negative to cover the sign.
    const auto fire = read(makeFireMessage(4, 13, 51234.25, -3.5));
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->type, 5);
    EXPECT_EQ(fire->sequence, 13u);
    EXPECT_EQ(fire->x, 51234.25);
    EXPECT_EQ(fire->y, -3.5);

    // Nothing is read back from the hello; it only has to be accepted.
    EXPECT_TRUE(read(makeHelloMessage()));
    const auto ready = read(makeReadyResponseMessage(99, true));
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->offerId, 99u);
    EXPECT_EQ(ready->accept, 1);
    const auto leave = read(makeLeaveMessage(5));
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->matchId, 5u);
}

// The limits are those of a single frame: 4 bytes are a header without a body, and 2052 are a
// header with the largest body of 2048. Sizes outside them yield no message.
TEST(ArenaCodec, EnvelopeCarriesPayloadsOf4To2052Bytes)
{
    struct Row
    {
        size_t size;
        bool sent;
    };
    for(const Row row : {Row{0, false}, Row{3, false}, Row{4, true}, Row{2052, true}, Row{2053, false}}) {
        SCOPED_TRACE(row.size);
        ArenaNet::Bytes payload(row.size);
        // The pattern is not a proper frame, so the envelope is shown to depend on the size alone.
        // i * 7 wraps at 256, for example byte 37 holds 259 - 256 = 3, and neighbouring bytes
        // always differ, so a shifted or lost byte shows.
        for(size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 7);
        const OutputMessagePtr message = ArenaNet::buildEnvelope(payload);
        // Asserted for both outcomes, so a missing message is never dereferenced and a refused
        // size ends the round here.
        ASSERT_EQ(message != nullptr, row.sent);
        if(!message)
            continue;
        // Compared byte for byte with the twin's envelope, so whatever is written around the
        // payload is checked as well.
        const std::string written = message->getBuffer();
        const tw::Bytes expected = tw::envelope(payload);
        EXPECT_EQ(tw::Bytes(written.begin(), written.end()), expected);
    }
}
