/*
 * Encodes projectile records with the fake server's writer, reads them back through
 * ProjectileMessage::read and applies them to an AbilityState. The tests then compare the stored
 * chain event, or the text of the exception that feed catches. SetUp has to load a generated
 * things.dat first, because artwork ids are checked against the counts in it.
 */
#include <gtest/gtest.h>

#include <client/game/abilitystate.h>
#include <client/game/game.h>
#include <client/game/projectilemessage.h>
#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/net/inputmessage.h>
#include <framework/stdext/exception.h>
#include <tests/support/resourcedirtest.h>

#include <tools/net/fakegameserver/abilitywire.h>
#include <tools/dat/datgenerator.h>

namespace {

using fakegame::ProjectileWire;

// Appearances for 15 missiles and 25 effects, and a fresh projectile store.
class ProjectileMessageTest : public test::ResourceDirTest
{
protected:
    void SetUp() override
    {
        ResourceDirTest::SetUp();
        g_lua.init();
        g_things.init();
        datgen::DatFile file;
        // Index 2 is the effect count and index 3 the missile count, so effect ids 1 to 25 and
        // missile ids 1 to 15 exist.
        file.counts[2] = 25;
        file.counts[3] = 15;
        datgen::Layout layout;
        layout.clientVersion = 860;
        m_dir.write("things.dat", datgen::build(file, layout));
        g_game.setClientVersion(layout.clientVersion);
        ASSERT_TRUE(g_things.loadDat("things.dat"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp.
        g_game.setClientVersion(0);
        g_things.terminate();
        g_lua.closeLuaState();
        ResourceDirTest::TearDown();
    }

    // Reads and applies one record; the failure text, or "" when it was applied.
    std::string feed(const ProjectileWire& record, double now = 4000)
    {
        InputMessage message;
        message.setBuffer(fakegame::projectileMessage(record));
        // Takes the opcode, which a handler no longer finds in the message.
        message.getU8();
        try {
            ProjectileMessage::read(message).apply(state, now);
            EXPECT_TRUE(message.eof());
        } catch(const stdext::exception& e) {
            return e.what();
        }
        return "";
    }

    AbilityState state;
};

TEST_F(ProjectileMessageTest, RecordsLandInTheStoreInMapPixelsAndMilliseconds)
{
    // Positions are in 1/256 of a tile and a tile is 32 pixels: 256 * 30 + 128 is 30.5 tiles, or
    // 976 pixels. Times are in microseconds, so 62500 below becomes 62.5. Both records have id 9
    // and so share one entry with two path points.
    ProjectileWire start{3, 1, 9, 256 * 10, 256 * 20, 7, 256 * 30 + 128, 256 * 40, 0, 15, 25};
    ASSERT_EQ(feed(start), "");
    ProjectileWire update = start;
    update.state = 2;
    update.x = 256 * 11;
    update.time = 62500;
    ASSERT_EQ(feed(update), "");
    const ChainEvent& entry = state.chainEvents.at(9);
    EXPECT_DOUBLE_EQ(entry.localStart, 4000);
    EXPECT_DOUBLE_EQ(entry.aimX, 30.5 * 32);
    EXPECT_DOUBLE_EQ(entry.aimY, 40 * 32);
    EXPECT_EQ(entry.floor, 7);
    EXPECT_EQ(entry.missileType, 15);
    EXPECT_EQ(entry.effectId, 25);
    ASSERT_EQ(entry.path.size(), 2u);
    EXPECT_DOUBLE_EQ(entry.path[1].time, 62.5);
    EXPECT_DOUBLE_EQ(entry.path[1].x, 11 * 32);
    EXPECT_DOUBLE_EQ(entry.x, 11 * 32);
    EXPECT_DOUBLE_EQ(entry.y, 20 * 32);

    // Names no artwork: a version 2 record ends up with missile 4 and effect 6.
    ProjectileWire older{2, 1, 10};
    ASSERT_EQ(feed(older), "");
    EXPECT_EQ(state.chainEvents.at(10).missileType, 4);
    EXPECT_EQ(state.chainEvents.at(10).effectId, 6);
}

TEST_F(ProjectileMessageTest, BadRecordsFailWithTheirText)
{
    const auto with = [](auto change) {
        ProjectileWire record{3, 1, 9};
        change(record);
        return record;
    };
    // Each row breaks one field, with values just outside the accepted range: versions 2 and 3
    // pass above, so 1 and 4 must fail.
    const std::vector<std::pair<ProjectileWire, std::string>> cases = {
        {with([](ProjectileWire& r) { r.version = 1; }), "Unknown projectile presentation version"},
        {with([](ProjectileWire& r) { r.version = 4; }), "Unknown projectile presentation version"},
        {with([](ProjectileWire& r) { r.state = 0; }), "Invalid projectile state"},
        {with([](ProjectileWire& r) { r.state = 5; }), "Invalid projectile state"},
        {with([](ProjectileWire& r) { r.floor = 16; }), "Invalid projectile state"},
        {with([](ProjectileWire& r) { r.missileId = 0; }), "Projectile artwork"},
        {with([](ProjectileWire& r) { r.missileId = 16; }), "Projectile artwork"},
        {with([](ProjectileWire& r) { r.effectId = 0; }), "Projectile artwork"},
        {with([](ProjectileWire& r) { r.effectId = 26; }), "Projectile artwork"},
    };
    for(const auto& [record, text] : cases)
        EXPECT_EQ(feed(record), text);
    // A refused record leaves no partial entry behind.
    EXPECT_TRUE(state.chainEvents.empty());
}

} // namespace
