#pragma once

#include <gtest/gtest.h>

#include <client/map/minimap.h>
#include <framework/core/resourcemanager.h>
#include <tests/support/resourcedirtest.h>
#include <tests/support/stdoutcapture.h>
#include <tools/map/qzmmgenerator.h>

#include <string>

// The minimap over a fresh resource directory, emptied before and after each test.
class MinimapTest : public test::ResourceDirTest
{
protected:
    void SetUp() override
    {
        ResourceDirTest::SetUp();
        g_minimap.clean();
    }
    void TearDown() override
    {
        g_minimap.clean();
        ResourceDirTest::TearDown();
    }

    // Writes a generated file and loads it.
    bool load(const tools::QzmmPlan& plan, const std::string& name = "map.qzmm")
    {
        m_dir.write(name, tools::makeQzmm(plan));
        return g_minimap.loadQzmm(name);
    }
    // Loads one block of tiles, all seen, with the given colour.
    void loadBlock(uint16_t x, uint16_t y, uint8_t z, const tools::QzmmTiles& tiles)
    {
        tools::QzmmPlan plan;
        plan.records = {tools::blockRecord(x, y, z, tiles)};
        ASSERT_TRUE(load(plan));
    }

    static MinimapTile tileAt(int x, int y, int z)
    {
        return g_minimap.getTile(Position(x, y, static_cast<int16_t>(z)));
    }
};
