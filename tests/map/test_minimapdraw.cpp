/*
 * Draws g_minimap from generated block files and checks the outcome in two ways: as the text of
 * recorded painter calls, and as pixels read back from GL. The fixture gives each test a temporary
 * resource directory and an empty minimap. loadBlocks writes a file there and loads it, and a
 * following draw builds the textures of the blocks it shows, so textures are looked at after a
 * draw. The blocks live in g_minimap, so a second load within a test changes those the first one
 * made.
 */
#include <tests/graphics/gl/glfixture.h>

#include <client/map/minimap.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/texture.h>
#include <tests/support/recordingpainter.h>
#include <tests/support/tempdir.h>
#include <tools/map/qzmmgenerator.h>

#include <algorithm>

namespace {

using tools::QzmmTiles;

const Rect kScreen(0, 0, 128, 128);
const Color kBackground(0, 255, 0);

// The top half of the block has no colour, the bottom half is red on the left and blue on
// the right.
QzmmTiles halves()
{
    QzmmTiles tiles(1, 255, 10);
    // Rows 0 to 31 keep the constructor's colour 255, through which a draw leaves the background
    // visible.
    for(int y = 32; y < 64; ++y)
        for(int x = 0; x < 64; ++x)
            tiles.set(x, y, 1, x < 32 ? 180 : 5, 10);
    return tiles;
}

// Blocks come from generated QZMM files in a fresh resource directory.
class MinimapDrawTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.setWriteDir(m_dir.dir()));
        // loadBlocks loads its file by bare name, so the temporary directory has to be on the
        // search path first.
        ASSERT_TRUE(g_resources.addSearchPath(m_dir.dir()));
        g_minimap.clean();
    }
    void TearDown() override
    {
        // The blocks are dropped, and their textures with them, before GlTest::TearDown ends the
        // GL fixture.
        g_minimap.clean();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
        GlTest::TearDown();
    }

    void loadBlocks(const std::vector<tools::QzmmRecord>& records)
    {
        tools::QzmmPlan plan;
        plan.records = records;
        // The file name is reused by each call. Blocks of an earlier load stay in the minimap
        // unless the new file has a record for the same place.
        m_dir.write("blocks.qzmm", tools::makeQzmm(plan));
        ASSERT_TRUE(g_minimap.loadQzmm("blocks.qzmm"));
    }
    static const MinimapBlock& block(int x, int y, int z)
    {
        // A block must exist at the position, since the pointer found is dereferenced; any tile
        // inside the block will do.
        const MinimapBlock* found = g_minimap.findBlock(Position(x, y, static_cast<int16_t>(z)));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // The drawn rectangles of a draw, recorded.
    static std::vector<std::string> drawnRects(const Position& center, float scale)
    {
        // While the recorder lives, draw's calls arrive as text. At least one call is needed for
        // front() and back(), so this helper suits targets that are not empty.
        RecordingPainter recorder;
        g_minimap.draw(kScreen, center, scale, kBackground);
        std::vector<std::string> calls = recorder.take();
        EXPECT_EQ(calls.front(), "saveState");
        EXPECT_EQ(calls.back(), "restoreSavedState");
        std::vector<std::string> rects;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(rects),
                     [](const std::string& call) { return call.rfind("drawTexturedRect", 0) == 0; });
        return rects;
    }

    test::TempDir m_dir;
};

} // namespace

TEST_F(MinimapDrawTest, OneRectanglePerColouredBlockOfTheCentresFloor)
{
    // Floor 7 has three blocks, two of them with colours, and floor 8 has one, so two rectangles
    // are expected on the first floor and one on the second.
    loadBlocks({tools::blockRecord(0, 0, 7, halves()), tools::blockRecord(64, 64, 7, halves()),
                tools::blockRecord(128, 0, 7, QzmmTiles(1, 255, 10)), tools::blockRecord(64, 0, 8, halves())});
    {
        RecordingPainter recorder;
        g_minimap.draw(kScreen, Position(100, 100, 7), 1.0f, kBackground);
        const std::vector<std::string> calls = recorder.take();
        const std::vector<std::string> start(calls.begin(), calls.begin() + 5);
        EXPECT_EQ(start[0], "saveState");
        // Recorded rectangles give inclusive corners, so a 128 by 128 screen reads 0,0,127,127.
        EXPECT_EQ(start[2], "drawFilledRect 0,0,127,127");
        EXPECT_EQ(start[4], "setClipRect 0,0,127,127");
    }
    // The map rect starts at 37: the first column and row of blocks begin 37 pixels off screen.
    EXPECT_EQ(drawnRects(Position(100, 100, 7), 1.0f),
              (std::vector<std::string>{"drawTexturedRect -37,-37,26,26", "drawTexturedRect 27,27,90,90"}));
    // Block (64, 0) lands at 64 - 37 = 27 and 0 - 37 = -37, and ends 63 pixels further, at 90 and
    // 26.
    EXPECT_EQ(drawnRects(Position(100, 100, 8), 1.0f), (std::vector<std::string>{"drawTexturedRect 27,-37,90,26"}));
    // A block without colours has no picture.
    EXPECT_EQ(block(128, 0, 7).getTexture(), nullptr);
    // The draw has dealt with this block, so a null texture does not mean that an update is
    // pending.
    EXPECT_FALSE(block(128, 0, 7).needsUpdate());
    ASSERT_NE(block(0, 0, 7).getTexture(), nullptr);
    EXPECT_TRUE(block(0, 0, 7).getTexture()->hasMipmaps());

    // Blocks are drawn only when a block is more than one pixel and the centre is on the map.
    EXPECT_TRUE(drawnRects(Position(100, 100, 7), 1.0f / 64).empty());
    // At scale 1/64 a block is exactly one pixel, already too small. Here x 65535 and floor 16 lie
    // one past the map's last column and floor.
    EXPECT_TRUE(drawnRects(Position(65535, 100, 7), 1.0f).empty());
    EXPECT_TRUE(drawnRects(Position(100, 100, 16), 1.0f).empty());
    // An empty target records nothing, not even saveState, so drawnRects cannot be used here.
    RecordingPainter recorder;
    g_minimap.draw(Rect(5, 5, 0, 10), Position(100, 100, 7), 1.0f, kBackground);
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(MinimapDrawTest, PicturesAreSmoothExactlyBelowScaleOneAndRebuiltInPlace)
{
    loadBlocks({tools::blockRecord(64, 64, 7, halves())});
    struct Case
    {
        float scale;
        bool smooth;
    };
    // Each case needs the opposite of the one before, so a filter chosen once when the texture is
    // built would fail.
    for(const Case c : {Case{0.5f, true}, Case{1.0f, false}, Case{0.99f, true}, Case{2.0f, false}}) {
        drawnRects(Position(100, 100, 7), c.scale);
        EXPECT_EQ(block(64, 64, 7).getTexture()->isSmooth(), c.smooth) << c.scale;
    }
    // Holding the pointer keeps the first texture alive, so the equality below cannot come from a
    // new texture at a reused address.
    const TexturePtr first = block(64, 64, 7).getTexture();
    loadBlocks({tools::blockRecord(64, 64, 7, tools::patternTiles(4))});
    drawnRects(Position(100, 100, 7), 1.0f);
    EXPECT_EQ(block(64, 64, 7).getTexture(), first) << "the existing texture takes the new pixels";
    loadBlocks({tools::blockRecord(64, 64, 7, QzmmTiles(1, 255, 10))});
    drawnRects(Position(100, 100, 7), 1.0f);
    EXPECT_EQ(block(64, 64, 7).getTexture(), nullptr);
}

TEST_F(MinimapDrawTest, BlockPixelsReadBackAtThreeScales)
{
    loadBlocks({tools::blockRecord(64, 64, 7, halves())});
    const Pixel green{0, 255, 0, 255};
    const Pixel red{255, 0, 0, 255};
    const Pixel blue{0, 0, 255, 255};
    struct Probe
    {
        int x;
        int y;
        Pixel expected;
    };
    struct Case
    {
        float scale;
        // The map starts half the visible tiles less one before the centre: 127 - 63 = 64 at scale
        // 1, 95 - 31 = 64 at 2 and 127 - 127 = 0 at 0.5. Block column 64 thus lands on pixel 0, 0
        // and 32.
        Position center;
        std::vector<Probe> probes;
    };
    // At 1 the block fills (0, 0)..(63, 63); at 2 it fills the screen; at 0.5 (32, 32)..(63, 63).
    const Case cases[] = {
        {1.0f,
         Position(127, 127, 7),
         {{10, 10, green}, {10, 40, red}, {40, 40, blue}, {70, 70, green}, {63, 63, blue}}},
        {2.0f, Position(95, 95, 7), {{20, 20, green}, {20, 80, red}, {80, 80, blue}, {127, 127, blue}}},
        {0.5f,
         Position(127, 127, 7),
         {{40, 40, green}, {40, 56, red}, {56, 56, blue}, {20, 20, green}, {70, 56, green}}},
    };
    for(const Case& c : cases) {
        // Black differs from the green background, so a pixel the draw did not reach can be told
        // from one it filled.
        g_painter->clear(Color::black);
        g_minimap.draw(kScreen, c.center, c.scale, kBackground);
        for(const Probe& probe : c.probes)
            EXPECT_THAT(pixel(probe.x, probe.y), NearRgb(probe.expected, 2))
                << "scale " << c.scale << " at " << probe.x << "," << probe.y;
        // Nothing is drawn outside the screen rectangle.
        EXPECT_THAT(pixel(130, 20), NearRgb(Pixel{0, 0, 0, 255}, 0)) << c.scale;
    }
}
