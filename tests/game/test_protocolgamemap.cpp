/*
 * Feeds hand-built map records to the protocol reader and checks which tiles, centre, aware range,
 * events and errors result. Some tests call the tile, floor and map readers directly, others send
 * whole records with their opcode through parse(), which also brings in the dispatcher's error
 * handling. Both routes write to the global g_map, so loops call g_map.clean() or place the centre
 * before a case that depends on them. Most checks pair the resulting tiles with unread(), because
 * a reader that takes too many or too few bytes would spoil every record behind it.
 */
#include <gtest/gtest.h>

#include "protocolreaderfixture.h"

#include <client/objects/item.h>

namespace {

using gametest::Wire;

// Adds builders for tile data to the reader fixture. A marker written by end(n) closes the current
// tile and skips n more, which is the rule the helpers and the counts in the tests rest on.
class ProtocolGameMapTest : public gametest::ProtocolReaderTest
{
protected:
    // One tile per floor: the aware area of the centre alone.
    static void singleTileRange() { g_map.setAwareRange(AwareRange{0, 0, 0, 0}); }

    // The reason the dispatcher gives for a message it could not read, or "" when it read it.
    std::string failure(const Wire& records)
    {
        // errors() hands over the logged lines and forgets them, so the last one belongs to this
        // message as long as earlier errors were collected. The text after "): " is the bare
        // reason.
        parse(records);
        const std::vector<std::string> logged = errors();
        if(logged.empty())
            return "";
        const std::string& line = logged.back();
        return line.substr(line.find("): ") + 3);
    }

    // Items with ids kPlain, kPlain + 1, ... on single tiles, one per floor read.
    static Wire floorsMarked(int floors)
    {
        // Since the ids rise in wire order, the id found on a tile tells which floor was read at
        // which step.
        Wire wire;
        for(int i = 0; i < floors; ++i)
            wire.item(kPlain + i).end();
        return wire;
    }

    // Skip markers that empty this many tiles.
    static Wire skipped(int tiles)
    {
        // One marker covers at most 256 tiles, the one it stands on and 255 more. For 600 tiles
        // the loop writes end(255), end(255) and end(87), that is 256 + 256 + 88.
        Wire wire;
        for(; tiles > 0; tiles -= 256)
            wire.end(std::min(tiles, 256) - 1);
        return wire;
    }

    static void fill(const Position& position, int id = kGround) { g_map.addThing(Item::create(id), position, -1); }
};

TEST_F(ProtocolGameMapTest, SkipMarkersEmptyTheTilesThatFollow)
{
    for(int y = 0; y < 5; ++y)
        fill(Position(100, 100 + y, 7));
    // end(3) empties the tile it stands on and the next three, y 100 to 103, so the item lands on
    // y 104. The closing end() carries no skip, hence the returned 0.
    const InputMessagePtr msg = Wire().end(3).item(kPlain).end().message();
    EXPECT_EQ(m_protocol->setFloorDescription(msg, 100, 100, 7, 1, 5, 0, 0), 0);
    EXPECT_EQ(unread(msg), 0);
    for(int y = 0; y < 4; ++y)
        EXPECT_EQ(tileIds(Position(100, 100 + y, 7)), "none") << y;
    EXPECT_EQ(tileIds(Position(100, 104, 7)), std::to_string(kPlain));

    // The skip left after a floor's last tile runs into the next floor.
    fill(Position(102, 102, 6));
    fill(Position(101, 101, 7));
    // From z 8 the floors are read in the order 6, 7, 8, 9, 10, with two tiles each here. end(2)
    // uses up both tiles of floor 6 and the first of floor 7, the item fills the second, and after
    // its own end() six more close the two tiles on each of floors 8, 9 and 10.
    const InputMessagePtr floors = Wire().end(2).item(kPlain).end().end().end().end().end().end().end().message();
    m_protocol->setMapDescription(floors, 100, 100, 8, 1, 2);
    EXPECT_EQ(unread(floors), 0);
    EXPECT_EQ(tileIds(Position(102, 102, 6)), "none");
    EXPECT_EQ(tileIds(Position(101, 101, 7)), "none");
    EXPECT_EQ(tileIds(Position(101, 102, 7)), std::to_string(kPlain));
}

TEST_F(ProtocolGameMapTest, OverfullTilesAreLoggedAndReadOn)
{
    const Position position(100, 100, 7);
    // Stack positions count from 0 and only those above 10 are reported. Twelve items take 0 to
    // 11, which gives one fault; with the leading value they take 1 to 12, which gives two. The
    // item at position 10 is neither kept nor reported, since the tile holds ten things.
    const struct
    {
        bool environment;
        std::vector<std::string> errors;
    } cases[] = {
        {false, {"too many things, pos=100 100 7, stackpos=11 @ProtocolGame::setTileDescription"}},
        {true,
         {"too many things, pos=100 100 7, stackpos=11 @ProtocolGame::setTileDescription",
          "too many things, pos=100 100 7, stackpos=12 @ProtocolGame::setTileDescription"}},
    };
    for(const auto& c : cases) {
        useVersion(1000, c.environment ? std::initializer_list<Qzc::GameFeature>{Qzc::TileLeadingValue}
                                       : std::initializer_list<Qzc::GameFeature>{});
        Wire wire;
        if(c.environment)
            wire.u16(7);
        for(int i = 0; i < 12; ++i)
            wire.item(kPlain + i);
        const InputMessagePtr msg = wire.end(5).message();
        // The return value is the skip count of the end marker, which the caller has to apply to
        // the tiles that follow.
        EXPECT_EQ(m_protocol->setTileDescription(msg, position), 5);
        EXPECT_EQ(unread(msg), 0);
        EXPECT_EQ(errors(), c.errors);
        // The tile itself keeps its first ten.
        EXPECT_EQ(g_map.getTile(position)->getThings().size(), 10u);
    }
}

TEST_F(ProtocolGameMapTest, OverfullTilesOfOneMessageLogTheFirstFaultAndACount)
{
    // Three tile updates of 20 things each: 9 faults a tile; the tiles keep their first ten
    // and the record after them is read.
    Wire records;
    for(int x = 100; x < 103; ++x) {
        records.u8(105).pos(Position(x, 100, 7));
        for(int i = 0; i < 20; ++i)
            records.item(kPlain + i % 15);
        records.end();
    }
    records.u8(105).pos(Position(103, 100, 7)).item(kGround).end();
    // Positions 11 to 19 are at fault on each of the three tiles, 27 in all: the first is logged
    // in full and the other 26 become the count.
    const std::vector<std::string> expected = {
        "too many things, pos=100 100 7, stackpos=11 @ProtocolGame::setTileDescription",
        "too many things: 26 more in this message"};
    EXPECT_EQ(unread(parse(records)), 0);
    EXPECT_EQ(errors(), expected);
    for(int x = 100; x < 103; ++x)
        EXPECT_EQ(tileIds(Position(x, 100, 7)), "105 106 107 108 109 110 111 112 113 114") << x;
    EXPECT_EQ(tileIds(Position(103, 100, 7)), std::to_string(kGround));

    // The next message counts afresh.
    parse(records);
    EXPECT_EQ(errors(), expected);
}

TEST_F(ProtocolGameMapTest, TheLastEntryOfAFullTileFindsItsOwnPlace)
{
    // Stack position 255 places by priority: a ground goes under the ten and the last goes.
    Wire wire;
    for(int i = 0; i < 255; ++i)
        wire.item(kPlain + i % 15);
    // There is no end marker here. The ground is the 256th entry, at position 255, and the tile
    // ends with it.
    const InputMessagePtr msg = wire.item(kGround).message();
    EXPECT_EQ(m_protocol->setTileDescription(msg, Position(100, 100, 7)), 0);
    EXPECT_EQ(unread(msg), 0);
    // Item 114 was the last of the ten kept things and gives way to the ground.
    EXPECT_EQ(tileIds(Position(100, 100, 7)), "100 105 106 107 108 109 110 111 112 113");
    // Outside a message every fault is logged.
    EXPECT_EQ(errors().size(), 245u);
}

TEST_F(ProtocolGameMapTest, ATileEndsAfter256EntriesWithoutAMarker)
{
    Wire wire;
    for(int i = 0; i < 256; ++i)
        wire.item(kPlain);
    const InputMessagePtr msg = wire.end(9).message();
    EXPECT_EQ(m_protocol->setTileDescription(msg, Position(100, 100, 7)), 0);
    // The two bytes left over are the end marker. The tile was already complete without it, so its
    // skip of 9 is not applied and the reader returns 0.
    EXPECT_EQ(unread(msg), 2);
    // Collects the faults logged on the way, which are not compared here.
    errors();
}

TEST_F(ProtocolGameMapTest, FloorsAndOffsetsOfAnAreaDescription)
{
    // At z 7 or above ground all floors from 7 to 0 are read; below ground it is two floors either
    // way, cut off at 15. Each floor is shifted by z minus its own number: seen from 8, floor 6
    // lies at +2 and floor 10 at -2. The pairs stand in the order of reading.
    const struct
    {
        int z;
        std::vector<std::pair<int, int>> floorsAndOffsets;
    } cases[] = {
        {7, {{7, 0}, {6, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 6}, {0, 7}}},
        {8, {{6, 2}, {7, 1}, {8, 0}, {9, -1}, {10, -2}}},
        {14, {{12, 2}, {13, 1}, {14, 0}, {15, -1}}},
    };
    for(const auto& c : cases) {
        // Tiles of the previous case would otherwise satisfy checks on the same positions.
        g_map.clean();
        const int floors = static_cast<int>(c.floorsAndOffsets.size());
        const InputMessagePtr msg = floorsMarked(floors).message();
        m_protocol->setMapDescription(msg, 100, 100, c.z, 1, 1);
        EXPECT_EQ(unread(msg), 0) << c.z;
        for(int i = 0; i < floors; ++i) {
            const auto [nz, offset] = c.floorsAndOffsets[i];
            EXPECT_EQ(tileIds(Position(100 + offset, 100 + offset, static_cast<int16>(nz))), std::to_string(kPlain + i))
                << "z " << c.z << " floor " << nz;
        }
    }
}

TEST_F(ProtocolGameMapTest, FloorChangesReadTheFloorsThatComeIntoView)
{
    // With one tile per floor, a single marked item is all a floor needs on the wire.
    singleTileRange();
    // Only floors that were not in view before the step are on the wire. From 8, floors 6 to 10
    // were in view, so going up to 7 reads 5 to 0; from 9 up to 8 only floor 6 is new. From 13
    // down to 14 the next floor would be 16, so nothing is read. The offset is the old floor minus
    // the floor read, as in 8 - 5 = 3.
    const struct
    {
        int opcode;
        int fromZ;
        std::vector<std::pair<int, int>> floorsAndOffsets;
        int shift;
    } cases[] = {
        {190, 8, {{5, 3}, {4, 4}, {3, 5}, {2, 6}, {1, 7}, {0, 8}}, 1},
        {190, 9, {{6, 3}}, 1},
        {190, 5, {}, 1},
        {191, 7, {{8, -1}, {9, -2}, {10, -3}}, -1},
        {191, 9, {{12, -3}}, -1},
        {191, 13, {}, -1},
    };
    for(const auto& c : cases) {
        g_map.clean();
        const Position centre(100, 100, static_cast<int16>(c.fromZ));
        g_map.setCentralPosition(centre);
        const int floors = static_cast<int>(c.floorsAndOffsets.size());
        const InputMessagePtr msg = parse(Wire().u8(c.opcode).raw(floorsMarked(floors)));
        EXPECT_EQ(unread(msg), 0) << c.opcode << " from " << c.fromZ;
        const int newZ = c.fromZ + (c.opcode == 190 ? -1 : 1);
        for(int i = 0; i < floors; ++i) {
            const auto [nz, offset] = c.floorsAndOffsets[i];
            EXPECT_EQ(tileIds(Position(100 + offset, 100 + offset, static_cast<int16>(nz))), std::to_string(kPlain + i))
                << c.opcode << " from " << c.fromZ << " floor " << nz;
        }
        // The centre moves one tile diagonally with each floor change, towards higher coordinates
        // going up and lower ones going down. This keeps the offsets of floors already in view
        // valid.
        EXPECT_EQ(g_map.getCentralPosition(), Position(100 + c.shift, 100 + c.shift, static_cast<int16>(newZ)));
    }
}

TEST_F(ProtocolGameMapTest, FloorsOutsideTheMapAreRefusedBeforeTheMapChanges)
{
    const Position centre(100, 100, 7);
    g_map.setCentralPosition(centre);
    fill(centre);
    // The item behind the position must not reach the map: the refusal comes before the centre or
    // any tile is touched.
    EXPECT_EQ(failure(Wire().u8(100).pos(Position(100, 100, 16)).item(kPlain).end()), "invalid floor 16");
    EXPECT_EQ(g_map.getCentralPosition(), centre);
    EXPECT_EQ(tileIds(centre), std::to_string(kGround));

    // Without a position in the record the new floor comes from the map's centre, so the edges 0
    // and 15 are set there.
    g_map.setCentralPosition(Position(100, 100, 0));
    EXPECT_EQ(failure(Wire().u8(190)), "invalid floor -1");
    g_map.setCentralPosition(Position(100, 100, 15));
    EXPECT_EQ(failure(Wire().u8(191)), "invalid floor 16");

    // With this feature the record carries the position itself, and the floor check has to work on
    // that value instead of the centre. The reported number is the floor after the step: 200 going
    // up gives 199.
    useVersion(1000, {Qzc::ExplicitMovePosition});
    g_map.setCentralPosition(centre);
    EXPECT_EQ(failure(Wire().u8(101).pos(Position(100, 100, 200))), "invalid floor 200");
    EXPECT_EQ(failure(Wire().u8(190).pos(Position(100, 100, 0))), "invalid floor -1");
    EXPECT_EQ(failure(Wire().u8(191).pos(Position(100, 100, 15))), "invalid floor 16");
    EXPECT_EQ(failure(Wire().u8(190).pos(Position(100, 100, 200))), "invalid floor 199");
    // All the refusals since the centre was set back must have left it alone, although each record
    // named another position.
    EXPECT_EQ(g_map.getCentralPosition(), centre);
    EXPECT_FALSE(m_protocol->isMapKnown());
}

TEST_F(ProtocolGameMapTest, MapDescriptionSetsTheCentreAndRaisesItsEventsAfterTheMessage)
{
    // The record has to cover 18 * 14 * 8 = 2016 tiles. The ground with end(255) accounts for 256
    // of them and skipped() for the other 1760, as six markers of 256 and one of 224.
    const Position centre(100, 100, 7);
    // 18 x 14 tiles on each of 8 floors; the first tile holds a ground, the rest are skipped.
    const int tiles = 18 * 14 * 8;
    // The aware-range change after it raises its event at once, so it comes first.
    const InputMessagePtr msg =
        parse(Wire().u8(100).pos(centre).item(kGround).end(255).raw(skipped(tiles - 256)).u8(51).u8(18).u8(14));
    EXPECT_EQ(unread(msg), 0);
    EXPECT_EQ(events(), "onMapChangeAwareRange(18,14) onMapKnown() onMapDescription()");
    EXPECT_EQ(m_player->getPosition(), centre);
    EXPECT_EQ(g_map.getCentralPosition(), centre);
    // The range reaches 8 tiles left of the centre and 6 above it, so the first tile is 100 - 8,
    // 100 - 6.
    EXPECT_EQ(tileIds(Position(92, 94, 7)), std::to_string(kGround));
    EXPECT_TRUE(m_protocol->isMapKnown());

    // Later descriptions leave the player where it is and raise only the description event.
    const Position next(110, 100, 7);
    parse(Wire().u8(100).pos(next).raw(skipped(tiles)));
    EXPECT_EQ(m_player->getPosition(), centre);
    EXPECT_EQ(events(), "onMapDescription()");
    EXPECT_EQ(g_map.getCentralPosition(), next);
}

TEST_F(ProtocolGameMapTest, MapMovesDescribeTheEnteringStrip)
{
    const Position centre(100, 100, 7);
    // The strip lies at the edge the view moves towards, measured from the new centre: a step up
    // gives y 99 - 6 = 93, a step right x 101 + 9 = 110. Rows are 18 tiles long and columns 14, on
    // each of 8 floors.
    const struct
    {
        int opcode;
        Position moved;
        Position firstTile;
        int tiles;
    } cases[] = {
        {101, {100, 99, 7}, {92, 93, 7}, 18},
        {102, {101, 100, 7}, {110, 94, 7}, 14},
        {103, {100, 101, 7}, {92, 108, 7}, 18},
        {104, {99, 100, 7}, {91, 94, 7}, 14},
    };
    for(bool explicitPosition : {false, true}) {
        useVersion(1000, explicitPosition ? std::initializer_list<Qzc::GameFeature>{Qzc::ExplicitMovePosition}
                                          : std::initializer_list<Qzc::GameFeature>{});
        for(const auto& c : cases) {
            g_map.clean();
            // With explicit positions the stored centre is set to a wrong place, so the case
            // passes only if the position in the record is the one used.
            g_map.setCentralPosition(explicitPosition ? Position(1, 1, 7) : centre);
            Wire wire = Wire().u8(c.opcode);
            if(explicitPosition)
                wire.pos(centre);
            // The strip's first tile on floor 7 holds a ground; the rest of the floors are empty.
            wire.item(kGround).end(c.tiles * 8 - 1);
            EXPECT_EQ(unread(parse(wire)), 0) << c.opcode;
            EXPECT_EQ(tileIds(c.firstTile), std::to_string(kGround)) << c.opcode;
            EXPECT_EQ(g_map.getCentralPosition(), c.moved) << c.opcode;
        }
    }
}

TEST_F(ProtocolGameMapTest, TileUpdateReplacesOneTile)
{
    const Position position(100, 100, 7);
    fill(position, kPlain);
    // The skip of 4 in the end marker has no effect here, as the record describes one tile only.
    const InputMessagePtr msg = parse(Wire().u8(105).pos(position).item(kGround).item(kStackable, 3).end(4));
    EXPECT_EQ(unread(msg), 0);
    EXPECT_EQ(tileIds(position), std::to_string(kGround) + " " + std::to_string(kStackable));
    EXPECT_EQ(tileIds(Position(100, 101, 7)), "none");
}

TEST_F(ProtocolGameMapTest, AwareRangeChangeKeepsTheExtraTileRightAndBelow)
{
    parse(Wire().u8(51).u8(18).u8(14));
    // The fields are top, right, bottom, left. The centre takes one tile, and with an even size
    // the spare one goes right or below: 18 becomes 8 left and 9 right, 14 becomes 6 above and 7
    // below. Odd sizes split evenly, so 17 gives 8 and 8.
    EXPECT_EQ(g_map.getAwareRange(), (AwareRange{6, 9, 7, 8}));
    // Called at once, not posted.
    EXPECT_EQ(test::evalLua("#events"), "1");
    EXPECT_EQ(events(), "onMapChangeAwareRange(18,14)");

    parse(Wire().u8(51).u8(17).u8(15));
    EXPECT_EQ(g_map.getAwareRange(), (AwareRange{7, 8, 7, 8}));
    EXPECT_EQ(events(), "onMapChangeAwareRange(17,15)");
}

} // namespace
