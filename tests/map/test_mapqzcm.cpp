/*
 * Generates QZCM files with chosen faults or contents, loads them into g_map and checks the
 * returned flag, the log and the resulting tiles. A record stands for the whole tile and replaces
 * what was there, and records placed before a failure stay. The save tests compare the written
 * bytes with the generator's output, then read a saved map back.
 */
#include <gtest/gtest.h>

#include <tests/map/mapfilefixture.h>
#include <tests/support/stdoutcapture.h>
#include <tools/mapdata/mapfilegenerator.h>

namespace {

using mapgen::QzcmFile;
using mapgen::QzcmTile;

class QzcmTest : public test::MapFileTest
{
protected:
    // Takes the signature of the loaded dat file, so the signature warning appears only in the
    // test that alters it.
    QzcmFile file() const
    {
        QzcmFile f;
        f.datSignature = g_things.getDatSignature();
        return f;
    }

    // Passes on the loader's result, which is false for a file it could not read to the end.
    bool load(const QzcmFile& f)
    {
        m_dir.write("map.qzcm", mapgen::buildQzcm(f));
        return g_map.loadQzcm("map.qzcm");
    }
};

// The tile at 1, 1, 7 is placed before the loop and must outlive each failed load, so the loader
// may not clear the map first.
TEST_F(QzcmTest, HeaderFailuresReturnFalseAndKeepTheTilesBefore)
{
    g_map.addThing(Item::create(test::Ground), Position(1, 1, 7));
    struct Case
    {
        std::function<void(QzcmFile&)> change;
        std::string message;
    };
    const Case cases[] = {
        {[](QzcmFile& f) { f.magic = "ABCD"; }, "invalid qzcm file"},
        {[](QzcmFile& f) { f.version = 2; }, "qzcm version not supported"},
        {[](QzcmFile& f) { f.endRecord = false; }, "read failed"},
    };
    for(const Case& c : cases) {
        QzcmFile f = file();
        f.tiles = {{5, 5, 7, {{test::Common, 1}}}};
        c.change(f);
        test::StdoutCapture log;
        EXPECT_FALSE(load(f));
        ASSERT_EQ(log.errors().size(), 1u) << log.text();
        // A result of 0 from rfind with start 0 means that the message begins with this prefix.
        EXPECT_EQ(log.errors()[0].rfind("ERROR: failed to load QZCM map: ", 0), 0u) << log.text();
        EXPECT_NE(log.errors()[0].find(c.message), std::string::npos) << log.text();
        EXPECT_TRUE(g_map.getTile(Position(1, 1, 7)));
    }
    // The truncated file placed its one tile before it ended.
    EXPECT_TRUE(g_map.getTile(Position(5, 5, 7)));

    test::StdoutCapture log;
    EXPECT_FALSE(g_map.loadQzcm("missing.qzcm"));
    EXPECT_NE(log.text().find("failed to load QZCM map: unable to open file"), std::string::npos);
}

// A record without items empties the tile at 10, 10, while the one at 11, 10 ends with a single
// ground, so its items replace the old ones. Look ids 0 and 999 are dropped, and so are the
// records at x 65535 and on floor 16, all without an error.
TEST_F(QzcmTest, RecordsReplaceTilesAndDropInvalidItems)
{
    g_map.addThing(Item::create(test::Ground), Position(10, 10, 7));
    g_map.addThing(Item::create(test::Ground), Position(11, 10, 7));
    QzcmFile f = file();
    // Flipping one bit makes the signature differ, which leads to a warning but not to a failed
    // load.
    f.datSignature ^= 1;
    f.gap = std::string("\xFF\xFF\xFF\xFF\xFF", 5); // skipped through the data start
    f.tiles = {{10, 10, 7, {}},
               {11, 10, 7, {{test::Ground, 1}, {0, 3}, {test::Common, 9}, {999, 1}, {test::Top, 2}}},
               {0xFFFF, 3, 7, {{test::Common, 1}}},
               {3, 3, 16, {{test::Common, 1}}}};
    test::StdoutCapture log;
    EXPECT_TRUE(load(f));
    EXPECT_EQ(log.count("qzcm map loaded was created with a different dat signature"), 1u);
    EXPECT_TRUE(log.errors().empty()) << log.text();
    EXPECT_EQ(tiles(), (std::vector<std::string>{"10 10 7 f0 h0:", "11 10 7 f0 h0: 4349x1 4350x9 4605x2"}));
}

TEST_F(QzcmTest, SavedMapReadsBackWithItemsInStackOrder)
{
    g_map.saveQzcm("empty.qzcm");
    QzcmFile expected = file();
    // The saver writes an empty world name, so the expected file must have one as well for the
    // bytes to match.
    expected.world = "";
    EXPECT_EQ(m_dir.read("empty.qzcm"), mapgen::buildQzcm(expected));

    // The two bytes of each coordinate differ, so swapping them while saving or loading would move
    // the tile.
    const Position a(0x01FD, 0xFEFF, 7);
    const Position b(100, 100, 0);
    for(const auto& [look, count] : {std::pair<uint16, int>{test::Ground, 1}, {test::Common, 0xFD}, {test::Top, 3}}) {
        const ItemPtr item = Item::create(look);
        item->setCount(count);
        g_map.addThing(item, a);
    }
    g_map.addThing(test::creature("walker", 4), a);
    g_map.addThing(test::creature("alone", 5), b);
    std::vector<std::string> before = tiles();

    test::StdoutCapture log;
    g_map.saveQzcm("map.qzcm");
    g_map.clean();
    EXPECT_TRUE(g_map.loadQzcm("map.qzcm"));
    EXPECT_TRUE(log.errors().empty()) << log.text();
    // Creatures are not saved. Their marks are cut from the expected lines, yet the tile that held
    // only a creature must still come back, as an empty one.
    for(std::string& line : before) {
        const size_t creature = line.find(" creature");
        if(creature != std::string::npos)
            line.erase(creature, std::string(" creature").size());
    }
    EXPECT_EQ(tiles(), before);
}

// Saving into a folder that does not exist logs an error and does not throw out of saveQzcm.
TEST_F(QzcmTest, SaveFailuresAreLogged)
{
    test::StdoutCapture log;
    g_map.saveQzcm("no/such/dir/map.qzcm");
    EXPECT_NE(log.text().find("ERROR: failed to save QZCM map: failed to create file"), std::string::npos)
        << log.text();
}

} // namespace
