#include <gtest/gtest.h>

#include "protocolreaderfixture.h"

#include <client/objects/item.h>

namespace {

using gametest::Wire;

class ProtocolGameMapTest : public gametest::ProtocolReaderTest
{
protected:
    // One tile per floor: the aware area of the centre alone.
    static void singleTileRange() { g_map.setAwareRange(AwareRange{0, 0, 0, 0}); }

    // Runs a handler and answers the error it throws, or "".
    template<typename F>
    static std::string thrown(F&& handler)
    {
        try {
            handler();
        } catch(const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Items with ids kPlain, kPlain + 1, ... on single tiles, one per floor read.
    static Wire floorsMarked(int floors)
    {
        Wire wire;
        for(int i = 0; i < floors; ++i)
            wire.item(kPlain + i).end();
        return wire;
    }

    // Skip markers that empty this many tiles.
    static Wire skipped(int tiles)
    {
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
    const InputMessagePtr msg = Wire().end(3).item(kPlain).end().message();
    EXPECT_EQ(m_protocol->setFloorDescription(msg, 100, 100, 7, 1, 5, 0, 0), 0);
    EXPECT_EQ(unread(msg), 0);
    for(int y = 0; y < 4; ++y)
        EXPECT_EQ(tileIds(Position(100, 100 + y, 7)), "none") << y;
    EXPECT_EQ(tileIds(Position(100, 104, 7)), std::to_string(kPlain));

    // The skip left after a floor's last tile runs into the next floor.
    fill(Position(102, 102, 6));
    fill(Position(101, 101, 7));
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
        EXPECT_EQ(m_protocol->setTileDescription(msg, position), 5);
        EXPECT_EQ(unread(msg), 0);
        EXPECT_EQ(errors(), c.errors);
        // The tile itself keeps its first ten.
        EXPECT_EQ(g_map.getTile(position)->getThings().size(), 10u);
    }
}

TEST_F(ProtocolGameMapTest, ATileEndsAfter256EntriesWithoutAMarker)
{
    Wire wire;
    for(int i = 0; i < 256; ++i)
        wire.item(kPlain);
    const InputMessagePtr msg = wire.end(9).message();
    EXPECT_EQ(m_protocol->setTileDescription(msg, Position(100, 100, 7)), 0);
    EXPECT_EQ(unread(msg), 2);
    errors();
}

TEST_F(ProtocolGameMapTest, FloorsAndOffsetsOfAnAreaDescription)
{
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
    singleTileRange();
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
        const InputMessagePtr msg = floorsMarked(floors).u8(0xAB).message();
        if(c.opcode == 190)
            m_protocol->parseFloorChangeUp(msg);
        else
            m_protocol->parseFloorChangeDown(msg);
        EXPECT_EQ(msg->getU8(), 0xAB) << c.opcode << " from " << c.fromZ;
        const int newZ = c.fromZ + (c.opcode == 190 ? -1 : 1);
        for(int i = 0; i < floors; ++i) {
            const auto [nz, offset] = c.floorsAndOffsets[i];
            EXPECT_EQ(tileIds(Position(100 + offset, 100 + offset, static_cast<int16>(nz))), std::to_string(kPlain + i))
                << c.opcode << " from " << c.fromZ << " floor " << nz;
        }
        EXPECT_EQ(g_map.getCentralPosition(), Position(100 + c.shift, 100 + c.shift, static_cast<int16>(newZ)));
    }
}

TEST_F(ProtocolGameMapTest, FloorsOutsideTheMapAreRefusedBeforeTheMapChanges)
{
    const Position centre(100, 100, 7);
    g_map.setCentralPosition(centre);
    fill(centre);
    EXPECT_EQ(thrown([&] { m_protocol->parseMapDescription(Wire().pos(Position(100, 100, 16)).message()); }),
              "invalid floor 16");
    EXPECT_EQ(g_map.getCentralPosition(), centre);
    EXPECT_EQ(tileIds(centre), std::to_string(kGround));

    g_map.setCentralPosition(Position(100, 100, 0));
    EXPECT_EQ(thrown([&] { m_protocol->parseFloorChangeUp(Wire().message()); }), "invalid floor -1");
    g_map.setCentralPosition(Position(100, 100, 15));
    EXPECT_EQ(thrown([&] { m_protocol->parseFloorChangeDown(Wire().message()); }), "invalid floor 16");

    useVersion(1000, {Qzc::ExplicitMovePosition});
    g_map.setCentralPosition(centre);
    EXPECT_EQ(thrown([&] { m_protocol->parseMapMoveNorth(Wire().pos(Position(100, 100, 200)).message()); }),
              "invalid floor 200");
    EXPECT_EQ(thrown([&] { m_protocol->parseFloorChangeUp(Wire().pos(Position(100, 100, 0)).message()); }),
              "invalid floor -1");
    EXPECT_EQ(thrown([&] { m_protocol->parseFloorChangeDown(Wire().pos(Position(100, 100, 15)).message()); }),
              "invalid floor 16");
    EXPECT_EQ(g_map.getCentralPosition(), centre);
    EXPECT_FALSE(m_protocol->isMapKnown());
}

TEST_F(ProtocolGameMapTest, MapDescriptionSetsTheCentreAndRaisesItsEventsAfterTheMessage)
{
    const Position centre(100, 100, 7);
    // 18 x 14 tiles on each of 8 floors; the first tile holds a ground, the rest are skipped.
    const int tiles = 18 * 14 * 8;
    const InputMessagePtr msg = Wire().pos(centre).item(kGround).end(255).raw(skipped(tiles - 256)).message();
    m_protocol->parseMapDescription(msg);
    EXPECT_EQ(unread(msg), 0);
    EXPECT_EQ(test::evalLua("#events"), "0");
    EXPECT_EQ(events(), "onMapKnown() onMapDescription()");
    EXPECT_EQ(m_player->getPosition(), centre);
    EXPECT_EQ(g_map.getCentralPosition(), centre);
    EXPECT_EQ(tileIds(Position(92, 94, 7)), std::to_string(kGround));
    EXPECT_TRUE(m_protocol->isMapKnown());

    // Later descriptions leave the player where it is and raise only the description event.
    const Position next(110, 100, 7);
    m_protocol->parseMapDescription(Wire().pos(next).raw(skipped(tiles)).message());
    EXPECT_EQ(m_player->getPosition(), centre);
    EXPECT_EQ(events(), "onMapDescription()");
    EXPECT_EQ(g_map.getCentralPosition(), next);
}

TEST_F(ProtocolGameMapTest, MapMovesDescribeTheEnteringStrip)
{
    const Position centre(100, 100, 7);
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
            g_map.setCentralPosition(explicitPosition ? Position(1, 1, 7) : centre);
            Wire wire;
            if(explicitPosition)
                wire.pos(centre);
            // The strip's first tile on floor 7 holds a ground; the rest of the floors are empty.
            wire.item(kGround).end(c.tiles * 8 - 1).u8(0xAB);
            const InputMessagePtr msg = wire.message();
            switch(c.opcode) {
            case 101: m_protocol->parseMapMoveNorth(msg); break;
            case 102: m_protocol->parseMapMoveEast(msg); break;
            case 103: m_protocol->parseMapMoveSouth(msg); break;
            default: m_protocol->parseMapMoveWest(msg); break;
            }
            EXPECT_EQ(msg->getU8(), 0xAB) << c.opcode;
            EXPECT_EQ(tileIds(c.firstTile), std::to_string(kGround)) << c.opcode;
            EXPECT_EQ(g_map.getCentralPosition(), c.moved) << c.opcode;
        }
    }
}

TEST_F(ProtocolGameMapTest, TileUpdateReplacesOneTile)
{
    const Position position(100, 100, 7);
    fill(position, kPlain);
    const InputMessagePtr msg = Wire().pos(position).item(kGround).item(kStackable, 3).end(4).message();
    m_protocol->parseUpdateTile(msg);
    EXPECT_EQ(unread(msg), 0);
    EXPECT_EQ(tileIds(position), std::to_string(kGround) + " " + std::to_string(kStackable));
    EXPECT_EQ(tileIds(Position(100, 101, 7)), "none");
}

TEST_F(ProtocolGameMapTest, AwareRangeChangeKeepsTheExtraTileRightAndBelow)
{
    m_protocol->parseChangeMapAwareRange(Wire().u8(18).u8(14).message());
    EXPECT_EQ(g_map.getAwareRange(), (AwareRange{6, 9, 7, 8}));
    // Called at once, not posted.
    EXPECT_EQ(test::evalLua("#events"), "1");
    EXPECT_EQ(events(), "onMapChangeAwareRange(18,14)");

    m_protocol->parseChangeMapAwareRange(Wire().u8(17).u8(15).message());
    EXPECT_EQ(g_map.getAwareRange(), (AwareRange{7, 8, 7, 8}));
    EXPECT_EQ(events(), "onMapChangeAwareRange(17,15)");
}

} // namespace
