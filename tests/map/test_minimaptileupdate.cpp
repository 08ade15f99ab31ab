#include <gtest/gtest.h>

#include "mapminimapfixture.h"

#include <tests/support/recordingpainter.h>

using namespace test;

TEST_F(MapMinimapTest, TileUpdatesRecordColourWalkingAndSpeed)
{
    struct Case
    {
        std::vector<uint16> looks;
        MinimapTile expected;
    };
    const Case cases[] = {
        {{Floor150}, {1, 24, 15}},
        {{Floor151}, {1, 25, 16}},
        {{Floor3000}, {1, 26, 255}},
        {{BareFloor}, {1, 255, 10}},
        {{Floor150, Field}, {1 | 2, 24, 15}},
        {{Floor150, Boulder}, {1 | 4, 24, 15}},
        {{Floor150, Barrier}, {1 | 2 | 4, 24, 15}},
        // Without ground a tile cannot be walked on; its speed is the default 100.
        {{Plain}, {1 | 4, 255, 10}},
    };
    int x = 100;
    for(const Case& c : cases) {
        const Position pos(x++, 100, 7);
        for(const uint16 look : c.looks)
            put(look, pos);
        EXPECT_EQ(g_minimap.getTile(pos), c.expected) << pos;
    }
    // Creatures do not count: the minimap remembers the ground, not who stood on it.
    const Position crowded(x, 100, 7);
    put(Floor150, crowded);
    g_map.addThing(creature("rat"), crowded);
    EXPECT_EQ(g_minimap.getTile(crowded), (MinimapTile{1, 24, 15}));
    EXPECT_TRUE(g_minimap.findBlock(crowded)->wasSeen());
    // A position that has no tile keeps its record.
    g_map.cleanTile(crowded);
    EXPECT_EQ(g_minimap.getTile(crowded), (MinimapTile{1, 24, 15}));
}

TEST_F(MapMinimapTest, OnlyAColourChangeMarksTheBlockForANewPicture)
{
    const Position pos(70, 70, 7);
    put(BareFloor, pos);
    const MinimapBlock* block = g_minimap.findBlock(pos);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->needsUpdate());
    // Drawing rebuilds the picture; a block without colours needs no GL texture.
    const auto draw = [&] {
        RecordingPainter recorder;
        g_minimap.draw(Rect(0, 0, 64, 64), pos, 1.0f, Color::black);
    };
    draw();
    EXPECT_FALSE(block->needsUpdate());
    EXPECT_EQ(block->getTexture(), nullptr);

    put(Boulder, pos);
    EXPECT_EQ(g_minimap.getTile(pos).flags, 1 | 4);
    EXPECT_FALSE(block->needsUpdate()) << "only the walkable flag changed";

    g_map.getTile(pos)->overwriteMinimapColor(255);
    g_map.notifyTileUpdate(pos);
    EXPECT_FALSE(block->needsUpdate()) << "the same colour again";
    g_map.getTile(pos)->overwriteMinimapColor(30);
    g_map.notifyTileUpdate(pos);
    EXPECT_TRUE(block->needsUpdate());
    EXPECT_EQ(g_minimap.getTile(pos).color, 30);
}

// A tile whose updates are held tells the minimap once, at the release, with its final stack;
// other tiles are told at once.
TEST_F(MapMinimapTest, HeldTileUpdatesAreToldOnceAtTheRelease)
{
    const Position held(40, 40, 7);
    const Position other(41, 40, 7);
    g_map.holdTileUpdates(held);
    put(Floor150, held);
    put(Barrier, held);
    put(Floor151, other);
    EXPECT_EQ(g_minimap.getTile(held), MinimapTile());
    EXPECT_EQ(g_minimap.getTile(other), (MinimapTile{1, 25, 16}));
    g_map.releaseTileUpdates();
    EXPECT_EQ(g_minimap.getTile(held), (MinimapTile{1 | 2 | 4, 24, 15}));
    // Nothing is held any more.
    const Position later(42, 40, 7);
    put(Floor3000, later);
    EXPECT_EQ(g_minimap.getTile(later), (MinimapTile{1, 26, 255}));
    g_map.releaseTileUpdates();
}
