/*
 * Loads and saves minimap blocks as QZMM files and checks the tiles the minimap then holds, the
 * bytes it writes and the errors it logs. The tests build files from a plan of records, alter
 * fields of the plan for the failure cases, and read results back through tiles, blocks or a
 * parsed copy of the saved file. threeBlocks and expectThreeBlocks are a pair and must change
 * together. A record carries a whole block of 64 by 64 tiles, so loading replaces a block at once,
 * and a load that fails midway keeps the blocks it had finished.
 */
#include "minimaptest.h"

#include <framework/graphics/image.h>

#include <map>
#include <tuple>
#include <vector>

namespace {

using tools::QzmmPlan;
using tools::QzmmRecord;
using tools::QzmmTiles;

// Every tile of a block as the minimap holds it, in the file's byte order.
std::string blockBytes(int x, int y, int z)
{
    // Rows are the outer loop and a tile gives three bytes, so the result has 64 * 64 * 3 = 12288
    // bytes and compares directly with QzmmTiles::bytes(). A block that does not exist gives
    // default tiles here, not a failure.
    std::string bytes;
    for(int ty = 0; ty < 64; ++ty) {
        for(int tx = 0; tx < 64; ++tx) {
            const MinimapTile tile = g_minimap.getTile(Position(x + tx, y + ty, static_cast<int16_t>(z)));
            bytes += {static_cast<char>(tile.flags), static_cast<char>(tile.color), static_cast<char>(tile.speed)};
        }
    }
    return bytes;
}

// The coordinate 65472 is 1023 * 64, the start of the map's last block, and 0 and 15 are its
// outermost floors. Each record has its own pattern, so mixed up blocks would show. The failure
// tests depend on the order: the block at (64, 128) comes first and is the one expected to
// survive.
QzmmPlan threeBlocks()
{
    QzmmPlan plan;
    plan.records = {tools::blockRecord(64, 128, 7, tools::patternTiles(1)),
                    tools::blockRecord(65472, 65472, 0, tools::patternTiles(2)),
                    tools::blockRecord(0, 0, 15, tools::patternTiles(3))};
    return plan;
}

void expectThreeBlocks()
{
    EXPECT_EQ(blockBytes(64, 128, 7), tools::patternTiles(1).bytes());
    EXPECT_EQ(blockBytes(65472, 65472, 0), tools::patternTiles(2).bytes());
    EXPECT_EQ(blockBytes(0, 0, 15), tools::patternTiles(3).bytes());
}

} // namespace

TEST_F(MinimapTest, QzmmBlocksReplaceTheirTiles)
{
    // This block is in the file too and must lose these tiles; its neighbour at (128, 128) is not
    // and must keep them.
    loadBlock(64, 128, 7, QzmmTiles(1, 20, 30));
    loadBlock(128, 128, 7, QzmmTiles(1, 21, 31));
    ASSERT_TRUE(load(threeBlocks()));
    expectThreeBlocks();
    // Blocks that are not in the file stay as they were.
    EXPECT_EQ(tileAt(130, 130, 7), (MinimapTile{1, 21, 31}));
    // (100, 150) lies inside the block that starts at (64, 128), so findBlock takes any tile of a
    // block and not just its corner.
    const MinimapBlock* block = g_minimap.findBlock(Position(100, 150, 7));
    ASSERT_NE(block, nullptr);
    // Loaded blocks count as seen, which lets saveQzmm write them, and they need an update so that
    // the next draw rebuilds their picture.
    EXPECT_TRUE(block->wasSeen());
    EXPECT_TRUE(block->needsUpdate());
}

TEST_F(MinimapTest, QzmmDataStartIsHonoured)
{
    QzmmPlan plan = threeBlocks();
    // Eight bytes after the header that would read as a record of floor 0.
    plan.gap = std::string("\x00\x00\x00\x00\x00\x02\x00\x00", 8);
    // The data start is little-endian: 0x1e is 30, the 22 bytes of the header plus the gap of 8.
    // This makes sure that the gap really is in the file before the loader is judged by it.
    ASSERT_EQ(tools::makeQzmm(plan).substr(4, 2), std::string("\x1e\x00", 2));
    ASSERT_TRUE(load(plan));
    expectThreeBlocks();
    EXPECT_EQ(g_minimap.findBlock(Position(0, 0, 0)), nullptr);
}

TEST_F(MinimapTest, SavedQzmmHoldsTheSeenBlocksAndLoadsBack)
{
    ASSERT_TRUE(load(threeBlocks()));
    // A block only painted from a picture is not saved.
    ImagePtr picture(new Image(Size(1, 1)));
    // Byte 3 of a pixel is its alpha; 255 makes the pixel opaque, so the picture does paint a
    // tile.
    picture->getPixelData()[3] = 255;
    picture->savePNG("dot.png");
    ASSERT_TRUE(g_minimap.loadImage("dot.png", Position(640, 640, 7), 1.0f));

    g_minimap.saveQzmm("saved.qzmm");
    const tools::QzmmContent content = tools::readQzmm(m_dir.read("saved.qzmm"));
    // The header is 14 fixed bytes and the 8 characters of the description.
    EXPECT_EQ(content.dataStart, 22);
    EXPECT_EQ(content.version, 1);
    EXPECT_EQ(content.flags, 0u);
    EXPECT_EQ(content.description, "QZMM 1.0");
    EXPECT_EQ(content.trailing, 0u);
    // Blocks come in the hash maps' order: compare them as a set.
    std::map<std::tuple<int, int, int>, std::string> blocks;
    for(const tools::QzmmContent::Block& block : content.blocks)
        blocks[{block.x, block.y, block.z}] = block.tiles;
    const std::map<std::tuple<int, int, int>, std::string> expected = {
        {{64, 128, 7}, tools::patternTiles(1).bytes()},
        {{65472, 65472, 0}, tools::patternTiles(2).bytes()},
        {{0, 0, 15}, tools::patternTiles(3).bytes()}};
    EXPECT_EQ(blocks, expected);
    // The map above would merge two records of the same block, so the plain count is checked as
    // well.
    EXPECT_EQ(content.blocks.size(), 3u);

    // After the clean, the tiles compared below can come from nowhere but the saved file.
    g_minimap.clean();
    ASSERT_TRUE(g_minimap.loadQzmm("saved.qzmm"));
    expectThreeBlocks();
    EXPECT_EQ(tileAt(640, 640, 7), MinimapTile{});
}

TEST_F(MinimapTest, QzmmOfAPaintedMinimapIsTheHeaderAndTheEndRecord)
{
    ImagePtr picture(new Image(Size(2, 2)));
    // The alpha bytes are at offsets 3, 7, 11 and 15; all four pixels become opaque, so the block
    // is painted and yet not seen.
    for(int i = 0; i < 4; ++i)
        picture->getPixelData()[i * 4 + 3] = 255;
    picture->savePNG("dots.png");
    ASSERT_TRUE(g_minimap.loadImage("dots.png", Position(10, 10, 7), 1.0f));
    g_minimap.saveQzmm("painted.qzmm");
    // The 14 bytes are the magic (4), the data start 0x16 = 22 (2), the version (2), the flags (4)
    // and the description length 8 (2). The count is passed because a string built from the bare
    // literal would end at its first zero byte. With no seen block, the end record follows at
    // once.
    const std::string expected = std::string("QZMM\x16\x00\x01\x00\x00\x00\x00\x00\x08\x00", 14) + "QZMM 1.0" +
                                 std::string("\xff\xff\xff\xff\xff", 5);
    EXPECT_EQ(m_dir.read("painted.qzmm"), expected);
}

TEST_F(MinimapTest, ACorruptQzmmBlockEndsTheListButTheLoadSucceeds)
{
    loadBlock(128, 0, 7, QzmmTiles(1, 50, 5));
    // Not zlib; a stream inflating past one block; one inflating short of it.
    const std::string bad[] = {"not a zlib stream",
                               tools::deflateBytes(std::string(tools::kQzmmBlockBytes + 1, '\x01')),
                               tools::deflateBytes(std::string(tools::kQzmmBlockBytes - 3, '\x01'))};
    for(const std::string& data : bad) {
        QzmmPlan plan = threeBlocks();
        // The bad record goes in second place, so one good block comes before it and two come
        // after.
        plan.records.insert(plan.records.begin() + 1, QzmmRecord{128, 0, 7, data, -1});
        test::StdoutCapture capture;
        ASSERT_TRUE(load(plan));
        // Unlike a truncated file, data that does not inflate to exactly one block is not
        // reported: the load returns true and logs nothing.
        EXPECT_TRUE(capture.errors().empty());
        EXPECT_EQ(blockBytes(64, 128, 7), tools::patternTiles(1).bytes());
        EXPECT_EQ(tileAt(130, 0, 7), (MinimapTile{1, 50, 5})) << "the bad block's old tiles stay";
        EXPECT_EQ(g_minimap.findBlock(Position(65472, 65472, 0)), nullptr) << "nothing after the bad block";
        // Restores the starting state. Otherwise the good block of this round would still be there
        // in the next and prove nothing.
        g_minimap.clean();
        loadBlock(128, 0, 7, QzmmTiles(1, 50, 5));
    }
}

TEST_F(MinimapTest, BadQzmmFilesFailWithTheirTexts)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::string text;
    };
    QzmmPlan magic = threeBlocks();
    magic.magic = "QZBM";
    QzmmPlan version = threeBlocks();
    version.version = 2;
    QzmmPlan truncatedData = threeBlocks();
    // The length claims more bytes than the file has left, so the second record cannot be read.
    // The first one is complete, which the check after the loop relies on.
    truncatedData.records[1].length = 60000;
    truncatedData.endRecord = false;
    QzmmPlan noEnd = threeBlocks();
    noEnd.endRecord = false;
    QzmmPlan pastTheEnd = threeBlocks();
    pastTheEnd.dataStart = 60000;
    // Cut to 9 bytes for one case, the file keeps its magic, data start and version and one byte
    // of the flags, so the first checks pass before a read fails.
    const std::string whole = tools::makeQzmm(threeBlocks());
    const Case cases[] = {
        {"wrong magic", tools::makeQzmm(magic), "invalid QZMM file"},
        {"short magic", "QZ", "invalid QZMM file"},
        {"version 2", tools::makeQzmm(version), "QZMM version not supported"},
        {"truncated header", whole.substr(0, 9), "read failed"},
        {"truncated block data", tools::makeQzmm(truncatedData), "read failed"},
        {"no end record", tools::makeQzmm(noEnd), "read failed"},
        {"data start past the end", tools::makeQzmm(pastTheEnd), "seek failed"},
    };
    for(const Case& c : cases) {
        g_minimap.clean();
        m_dir.write("bad.qzmm", c.file);
        test::StdoutCapture capture;
        EXPECT_FALSE(g_minimap.loadQzmm("bad.qzmm")) << c.name;
        // This has to stop the test when it fails, since the next lines read errors()[0].
        ASSERT_EQ(capture.errors().size(), 1u) << c.name;
        EXPECT_NE(capture.errors()[0].find("failed to load QZMM minimap: "), std::string::npos) << c.name;
        EXPECT_NE(capture.errors()[0].find(c.text), std::string::npos) << c.name << ": " << capture.errors()[0];
    }
    // Blocks read before a truncation stay.
    g_minimap.clean();
    {
        test::StdoutCapture capture;
        EXPECT_FALSE(load(truncatedData));
    }
    EXPECT_EQ(blockBytes(64, 128, 7), tools::patternTiles(1).bytes());

    test::StdoutCapture capture;
    EXPECT_FALSE(g_minimap.loadQzmm("missing.qzmm"));
    ASSERT_EQ(capture.errors().size(), 1u);
    EXPECT_NE(capture.errors()[0].find("failed to load QZMM minimap: unable to open file"), std::string::npos);
}

TEST_F(MinimapTest, AQzmmThatCannotBeCreatedIsLogged)
{
    // A plain file stands where the path needs a directory, so creating the file below it fails.
    m_dir.write("plain", "a file, not a directory");
    test::StdoutCapture capture;
    g_minimap.saveQzmm("plain/saved.qzmm");
    ASSERT_EQ(capture.errors().size(), 1u);
    EXPECT_NE(capture.errors()[0].find("failed to save QZMM minimap: failed to create file"), std::string::npos)
        << capture.errors()[0];
}

TEST_F(MinimapTest, PastItsLimitANewBlockTakesThePlaceOfTheLeastRecentlyUpdated)
{
    // A minimap of its own with room for three blocks; g_minimap plays no part here.
    Minimap minimap(3);
    auto loadInto = [&](const std::vector<QzmmRecord>& records) {
        QzmmPlan plan;
        plan.records = records;
        m_dir.write("part.qzmm", tools::makeQzmm(plan));
        return minimap.loadQzmm("part.qzmm");
    };
    const QzmmRecord first = tools::blockRecord(0, 0, 7, QzmmTiles(1, 20, 30));
    const QzmmRecord second = tools::blockRecord(64, 0, 7, QzmmTiles(1, 21, 31));
    const QzmmRecord third = tools::blockRecord(0, 0, 8, QzmmTiles(1, 22, 32));
    // Fills the minimap exactly to its limit. The third block lies on another floor, so the limit
    // counts blocks across floors and not for each one.
    ASSERT_TRUE(loadInto({first, second, third}));
    // The first block is updated again, so the second is now the least recent.
    ASSERT_TRUE(loadInto({first, tools::blockRecord(128, 64, 7, QzmmTiles(1, 23, 33))}));

    // After the two loads the order of updates is second, third, first, new: the fourth block
    // pushes out the second.
    EXPECT_EQ(minimap.findBlock(Position(64, 0, 7)), nullptr);
    EXPECT_EQ(minimap.getTile(Position(0, 0, 7)), (MinimapTile{1, 20, 30}));
    EXPECT_EQ(minimap.getTile(Position(0, 0, 8)), (MinimapTile{1, 22, 32}));
    EXPECT_EQ(minimap.getTile(Position(130, 70, 7)), (MinimapTile{1, 23, 33}));

    // What is kept is saved as ever.
    minimap.saveQzmm("kept.qzmm");
    EXPECT_EQ(tools::readQzmm(m_dir.read("kept.qzmm")).blocks.size(), 3u);
    // A block dropped and made again starts over.
    ASSERT_TRUE(loadInto({second}));
    EXPECT_EQ(minimap.getTile(Position(64, 0, 7)), (MinimapTile{1, 21, 31}));
    // The order was third, first, new, so the returning second block pushes out the one on floor
    // 8. The getTile calls above do not count as updates: they would have left the first block as
    // the oldest.
    EXPECT_EQ(minimap.findBlock(Position(0, 0, 8)), nullptr);
}
