#pragma once

#include "mapfixture.h"

#include <client/map/minimap.h>
#include <tools/map/qzmmgenerator.h>

namespace test {

// Appearances of the path finding and minimap update tests.
enum WalkLook : uint16 {
    Floor150 = 100,  // ground of speed 150, minimap colour 24
    Floor151 = 101,  // ground of speed 151, minimap colour 25
    Floor3000 = 102, // ground of speed 3000, minimap colour 26
    Barrier = 103,   // not walkable and not pathable
    Plain = 104,     // nothing special
    Field = 105,     // not pathable only
    Boulder = 106,   // not walkable only
    BareFloor = 107, // ground of speed 100 without a minimap colour
};

/// The map tests' setting with appearances for walking, the minimap emptied around each test.
class MapMinimapTest : public MapTest
{
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        const auto code = [](int attr) { return static_cast<uint8_t>(attr); };
        datgen::DatFile file;
        file.counts[0] = 107;
        // Creatures wear look type 128 until told otherwise.
        file.counts[1] = 128;
        file.at(0, Floor150).u16(code(ThingAttrGround), 150).u16(code(ThingAttrMinimapColor), 24);
        file.at(0, Floor151).u16(code(ThingAttrGround), 151).u16(code(ThingAttrMinimapColor), 25);
        file.at(0, Floor3000).u16(code(ThingAttrGround), 3000).u16(code(ThingAttrMinimapColor), 26);
        file.at(0, Barrier).flag(code(ThingAttrNotWalkable)).flag(code(ThingAttrNotPathable));
        file.at(0, Plain);
        file.at(0, Field).flag(code(ThingAttrNotPathable));
        file.at(0, Boulder).flag(code(ThingAttrNotWalkable));
        file.at(0, BareFloor).u16(code(ThingAttrGround), 100);
        datgen::Layout layout;
        layout.clientVersion = 860;
        m_dir.write("walk.dat", datgen::build(file, layout));
        ASSERT_TRUE(g_things.loadDat("walk.dat"));
        g_minimap.clean();
    }
    void TearDown() override
    {
        g_minimap.clean();
        MapTest::TearDown();
    }

    static void put(uint16 look, const Position& pos) { g_map.addThing(Item::create(look), pos); }
    // Ground of speed 150 over the rectangle, on one floor.
    static void floor(int left, int top, int right, int bottom, int z = 7)
    {
        for(int y = top; y <= bottom; ++y)
            for(int x = left; x <= right; ++x)
                put(Floor150, Position(x, y, static_cast<int16>(z)));
    }
    // Loads minimap blocks from a generated QZMM file.
    void remember(const std::vector<tools::QzmmRecord>& records)
    {
        tools::QzmmPlan plan;
        plan.records = records;
        m_dir.write("memory.qzmm", tools::makeQzmm(plan));
        ASSERT_TRUE(g_minimap.loadQzmm("memory.qzmm"));
    }
};

} // namespace test
