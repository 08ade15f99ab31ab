/*
 * Checks g_sprites, which loads a .spr file, decodes its sprites on request and saves it again.
 * Most tests describe a file as an SprPlan, let makeSpr turn it into bytes, write these to the
 * test directory and load them, then compare the decoded pixels with those sprPixels works out
 * from the same plan. Some damage or rearrange the bytes in between. The width of the count and
 * the alpha channel are not taken from the file but from features in g_game, which must be set
 * before a file is loaded and stay so while it is decoded.
 */
#include <gtest/gtest.h>

#include <client/game/game.h>
#include <client/objects/spritemanager.h>
#include <client/objects/spritemanagerluafunctions.h>
#include <framework/lua/luainterface.h>
#include <tests/support/luarunner.h>
#include <tests/support/resourcedirtest.h>
#include <tests/support/stdoutcapture.h>
#include <tools/objects/sprgenerator.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using tools::SprPixel;
using tools::SprPlan;
using tools::SprRun;
using tools::SprSprite;

class SpriteManagerTest : public test::ResourceDirTest
{
protected:
    void SetUp() override
    {
        ResourceDirTest::SetUp();
        g_lua.init();
        registerSpriteManagerLuaFunctions();
        setFeatures(false, false);
    }
    void TearDown() override
    {
        // The sprite manager and g_game are globals, so both are put back before the next test
        // builds on them.
        g_sprites.terminate();
        g_lua.closeLuaState();
        setFeatures(false, false);
        ResourceDirTest::TearDown();
    }

    static void setFeatures(bool wide, bool alpha)
    {
        g_game.setFeature(Qzc::WideSpriteIds, wide);
        g_game.setFeature(Qzc::SpriteAlpha, alpha);
    }

    // Writes the planned file and loads it with the plan's features.
    bool load(const SprPlan& plan, const std::string& name = "sprites.spr")
    {
        // The features must match the plan before loadSpr runs, or the header and pixels would be
        // read with the wrong widths. Tests that call loadSpr directly keep the features set last.
        m_dir.write(name, tools::makeSpr(plan));
        setFeatures(plan.wideIds, plan.alpha);
        return g_sprites.loadSpr(name);
    }

    static std::vector<uint8> pixelsOf(const ImagePtr& image)
    {
        // A sprite without an image becomes an empty vector, which differs from a fully
        // transparent one of 4,096 zero bytes.
        return image ? image->getPixels() : std::vector<uint8>();
    }

    // Builds a sprite of one run: first the transparent pixels to skip, then count pixels of one
    // colour.
    static SprSprite solid(int transparent, int count, SprPixel pixel)
    {
        SprSprite sprite;
        sprite.runs.push_back({static_cast<uint16_t>(transparent), std::vector<SprPixel>(count, pixel)});
        return sprite;
    }
};

TEST_F(SpriteManagerTest, TheCountsWidthPlacesTheTable)
{
    struct Case
    {
        bool wide;
        uint32_t count;
    };
    // 65535 is the largest count that fits in two bytes; 70000 needs four. The table of offsets
    // comes after the count, so sprite 1 decodes correctly only when the count's width is right.
    for(const Case c : {Case{false, 65535}, Case{true, 70000}}) {
        SprPlan plan;
        plan.wideIds = c.wide;
        plan.count = c.count;
        plan.signature = 0xA1B2C3D4u;
        plan.sprites = {solid(5, 3, {10, 20, 30, 255})};
        ASSERT_TRUE(load(plan));
        EXPECT_EQ(g_sprites.getSpritesCount(), static_cast<int>(c.count));
        EXPECT_EQ(g_sprites.getSignature(), 0xA1B2C3D4u);
        EXPECT_EQ(pixelsOf(g_sprites.getSpriteImage(1)), tools::sprPixels(plan.sprites[0], false)) << c.wide;
    }
}

TEST_F(SpriteManagerTest, DecodesAsTheGeneratorLaysOut)
{
    SprSprite empty;
    empty.empty = true;
    // The run is present, but the stated size of 0 must win: the sprite decodes to a transparent
    // picture, not to ten coloured pixels.
    SprSprite noData = solid(0, 10, {1, 2, 3, 4});
    noData.dataSize = 0;
    // The first run covers all 32 * 32 = 1,024 pixels, so the 40 coloured ones after it have no
    // room and must not show.
    SprSprite fullyTransparentFirst;
    fullyTransparentFirst.runs = {{1024, {}}, {0, std::vector<SprPixel>(40, {9, 9, 9, 9})}};
    // The picture is full after 24 pixels of the second run; the rest is never read.
    SprSprite crossing;
    crossing.runs = {{1000, std::vector<SprPixel>(30, {200, 100, 50, 128})}};
    SprSprite twoRuns;
    twoRuns.runs = {{3, {{1, 2, 3, 128}, {4, 5, 6, 0}}}, {31, {{7, 8, 9, 255}}}};

    for(const bool alpha : {false, true}) {
        SprPlan plan;
        plan.alpha = alpha;
        plan.sprites = {empty, noData, fullyTransparentFirst, crossing, twoRuns, tools::makeStripedSprite(5)};
        ASSERT_TRUE(load(plan));
        // Starts after the load, so the check for errors below covers the decoding alone.
        test::StdoutCapture log;

        EXPECT_EQ(g_sprites.getSpriteImage(1), nullptr);
        const std::vector<uint8> transparent(32 * 32 * 4, 0);
        EXPECT_EQ(pixelsOf(g_sprites.getSpriteImage(2)), transparent);
        EXPECT_EQ(pixelsOf(g_sprites.getSpriteImage(3)), transparent);
        // Ids count from 1, so id 4 is plan.sprites[3].
        for(int id = 4; id <= 6; ++id)
            EXPECT_EQ(pixelsOf(g_sprites.getSpriteImage(id)), tools::sprPixels(plan.sprites[id - 1], alpha))
                << "id " << id << " alpha " << alpha;
        // 0, 7 and -1 lie outside the six sprites. They give null quietly, unlike a damaged
        // sprite, which logs an error.
        EXPECT_EQ(g_sprites.getSpriteImage(0), nullptr);
        EXPECT_EQ(g_sprites.getSpriteImage(7), nullptr);
        EXPECT_EQ(g_sprites.getSpriteImage(-1), nullptr);
        EXPECT_TRUE(log.errors().empty()) << log.text();

        const ImagePtr two = g_sprites.getSpriteImage(5);
        ASSERT_TRUE(two);
        // Pixels take four bytes with alpha last, and the sprite skips three, so its first
        // coloured pixel is number 3 and its alpha is byte 15. Without the alpha feature the
        // stored 128 and 0 are ignored and both pixels are opaque.
        EXPECT_EQ(two->getPixels()[3 * 4 + 3], alpha ? 128 : 255);
        EXPECT_EQ(two->getPixels()[4 * 4 + 3], alpha ? 0 : 255);
        EXPECT_EQ(two->getWidth(), 32);
        EXPECT_EQ(two->getHeight(), 32);
    }
}

TEST_F(SpriteManagerTest, DecodingStopsReadingOnceThePictureIsFull)
{
    // Each sprite is alone in a file that ends where the decoder must stop; one byte more read
    // would fail.
    SprSprite transparentFirst;
    transparentFirst.runs = {{1024, {}}};
    // The stated size promises more data than the file has, so the decoder must stop because the
    // picture is full, not because the size is used up.
    transparentFirst.dataSize = 200;
    SprSprite crossing;
    crossing.runs = {{1000, std::vector<SprPixel>(30, {200, 100, 50, 255})}};
    // The second sprite skips 1,000 pixels and has room for 24 of its 30 coloured ones. The other
    // 6, at three bytes each without alpha, are the 18 bytes cut off.
    const size_t unread[] = {0, 6 * 3};
    const SprSprite sprites[] = {transparentFirst, crossing};
    for(int i = 0; i < 2; ++i) {
        SprPlan plan;
        plan.sprites = {sprites[i]};
        std::string bytes = tools::makeSpr(plan);
        bytes.resize(bytes.size() - unread[i]);
        m_dir.write("full.spr", bytes);
        ASSERT_TRUE(g_sprites.loadSpr("full.spr"));
        test::StdoutCapture log;
        EXPECT_EQ(pixelsOf(g_sprites.getSpriteImage(1)), tools::sprPixels(sprites[i], false)) << i;
        EXPECT_TRUE(log.errors().empty()) << log.text();
    }
}

TEST_F(SpriteManagerTest, UnreadableSpritesAreLoggedWithTheirId)
{
    SprSprite pastTheEnd = solid(0, 2, {1, 1, 1, 255});
    // An offset of 1,048,576, far past the end of this small file.
    pastTheEnd.offset = 1u << 20;
    // The run promises more pixels than the file has.
    SprSprite truncated = solid(0, 2, {1, 1, 1, 255});
    SprPlan plan;
    plan.sprites = {pastTheEnd, truncated};
    std::string bytes = tools::makeSpr(plan);
    // Takes two of the three bytes of the last pixel. Loading still succeeds, since the damage
    // shows only when the sprite is decoded.
    bytes.resize(bytes.size() - 2);
    m_dir.write("bad.spr", bytes);
    ASSERT_TRUE(g_sprites.loadSpr("bad.spr"));

    test::StdoutCapture log;
    EXPECT_EQ(g_sprites.getSpriteImage(1), nullptr);
    EXPECT_EQ(g_sprites.getSpriteImage(2), nullptr);
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 2u) << log.text();
    // rfind with position 0 matches only at the start of the text, so this tests a prefix and
    // leaves the reason after the colon open.
    EXPECT_EQ(errors[0].rfind("ERROR: Failed to get sprite id 1: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("ERROR: Failed to get sprite id 2: ", 0), 0u) << errors[1];
}

TEST_F(SpriteManagerTest, LoadFailuresAreLoggedAndAnswerFalse)
{
    // Five bytes are too few for the header, which takes six with a two-byte count.
    m_dir.write("short.spr", std::string("\x01\x02\x03\x04\x05", 5));
    struct Case
    {
        std::string name;
        std::string logged;
    };
    // The first name has no extension, and the message shows that one was added before the file
    // was opened.
    for(const Case& c : {Case{"missing", "Failed to load sprites from 'missing.spr': unable to open file"},
                         Case{"short.spr", "Failed to load sprites from 'short.spr': "}}) {
        test::StdoutCapture log;
        test::runLua("g_sprites.onLoadSpr = function() loadEvents = (loadEvents or 0) + 1 end");
        EXPECT_EQ(test::evalLua("g_sprites.loadSpr('" + c.name + "')"), "false");
        EXPECT_EQ(test::evalLua("g_sprites.isLoaded()"), "false");
        EXPECT_EQ(test::evalLua("g_sprites.getSpritesCount()"), "0");
        ASSERT_EQ(log.errors().size(), 1u) << log.text();
        EXPECT_NE(log.errors()[0].find(c.logged), std::string::npos) << log.text();
    }
    // The handler would have counted a call, so nil shows that onLoadSpr is not called for a
    // failed load.
    EXPECT_EQ(test::evalLua("loadEvents"), "nil");
}

TEST_F(SpriteManagerTest, LoadCompletesTheNameAndTellsScripts)
{
    SprPlan plan;
    plan.signature = 0x12345678u;
    plan.sprites = {solid(0, 1, {1, 2, 3, 255}), solid(0, 1, {1, 2, 3, 255})};
    m_dir.write("things/world.spr", tools::makeSpr(plan));
    test::runLua("g_sprites.onLoadSpr = function(name) loadedName = name end");
    EXPECT_EQ(test::evalLua("g_sprites.loadSpr('things/world')"), "true");
    // The handler receives the completed name, not the one the script passed.
    EXPECT_EQ(test::evalLua("loadedName"), "things/world.spr");
    EXPECT_EQ(test::evalLua("g_sprites.isLoaded()"), "true");
    EXPECT_EQ(test::evalLua("g_sprites.getSprSignature()"), std::to_string(0x12345678u));
    EXPECT_EQ(test::evalLua("g_sprites.getSpritesCount()"), "2");
}

TEST_F(SpriteManagerTest, SavingWithoutASpriteFileIsAnErrorForScripts)
{
    // pcall returns a status and then the error, and select(2, ...) keeps the error text. The save
    // must therefore raise a Lua error here, not just log one.
    const std::string save = "select(2, pcall(g_sprites.saveSpr, 'out.spr'))";
    EXPECT_NE(test::evalLua(save).find("failed to save, spr is not loaded"), std::string::npos);

    SprPlan plan;
    plan.sprites = {solid(0, 1, {1, 2, 3, 255})};
    ASSERT_TRUE(load(plan));
    // Unloading must also clear the count and signature, and bring back the error on saving.
    test::runLua("g_sprites.unload()");
    EXPECT_EQ(test::evalLua("g_sprites.getSpritesCount()"), "0");
    EXPECT_EQ(test::evalLua("g_sprites.getSprSignature()"), "0");
    EXPECT_EQ(g_sprites.getSpriteImage(1), nullptr);
    EXPECT_NE(test::evalLua(save).find("failed to save, spr is not loaded"), std::string::npos);
    EXPECT_FALSE(g_resources.fileExists("out.spr"));
}

TEST_F(SpriteManagerTest, SaveWritesEmptySpritesAsZeroAndPacksTheData)
{
    SprSprite empty;
    empty.empty = true;
    SprPlan plan;
    plan.sprites = {solid(2, 3, {1, 2, 3, 255}), empty, solid(0, 5, {4, 5, 6, 255})};
    // The loaded file keeps sprite 3 before sprite 1 and has a gap; the saved one is packed.
    std::string bytes = tools::makeSpr(plan);
    // The header takes 6 bytes and the table 3 * 4 = 12, so the data starts at 18. Sprite 1 is 18
    // bytes long, 9 of them its three pixels. Sprite 2 is empty and has no data, so the rest, from
    // byte 36, is sprite 3.
    const std::string sprite1 = bytes.substr(6 + 12, 3 + 2 + 4 + 9);
    const std::string sprite3 = bytes.substr(6 + 12 + sprite1.size());
    std::string shuffled = bytes.substr(0, 6 + 12) + "gap!" + sprite3 + sprite1;
    // Writes a four-byte offset, lowest byte first, into the table entry of an id counted from 1:
    // entry 3 starts at 6 + 2 * 4 = 14.
    auto putOffset = [&shuffled](int id, uint32_t at) {
        for(int i = 0; i < 4; ++i)
            shuffled[6 + (id - 1) * 4 + i] = static_cast<char>(at >> (8 * i));
    };
    // Sprite 3 now starts at 22, behind the four gap bytes, and sprite 1 right behind it. Offsets
    // count from the start of the file.
    putOffset(3, 6 + 12 + 4);
    putOffset(1, static_cast<uint32_t>(6 + 12 + 4 + sprite3.size()));
    m_dir.write("shuffled.spr", shuffled);
    ASSERT_TRUE(g_sprites.loadSpr("shuffled.spr"));

    g_sprites.saveSpr("saved.spr");
    const std::string saved = m_dir.read("saved.spr");
    // makeSpr lays the sprites out in id order without gaps, so a packed save must give its bytes
    // back exactly.
    EXPECT_EQ(saved, bytes);
    // Entry 2 is 0 and sprite 3 follows sprite 1 directly.
    EXPECT_EQ(saved.substr(6 + 4, 4), std::string(4, '\0'));
}

TEST_F(SpriteManagerTest, SavedFileLoadsToTheSameSprites)
{
    for(const bool wide : {false, true}) {
        SprPlan plan;
        plan.wideIds = wide;
        plan.alpha = true;
        plan.signature = 77;
        for(uint32_t i = 0; i < 20; ++i) {
            SprSprite sprite = tools::makeStripedSprite(i);
            // Makes i = 3, 10 and 17 empty, which are ids 4, 11 and 18.
            sprite.empty = i % 7 == 3;
            plan.sprites.push_back(sprite);
        }
        ASSERT_TRUE(load(plan));
        // Taken before the save, because loading the new file replaces the sprites these pixels
        // come from.
        std::vector<std::vector<uint8>> before;
        for(int id = 1; id <= 20; ++id)
            before.push_back(pixelsOf(g_sprites.getSpriteImage(id)));

        g_sprites.saveSpr("again.spr");
        // Relies on the features load() has set: the saved file must be read with the same count
        // width and alpha.
        ASSERT_TRUE(g_sprites.loadSpr("again.spr"));
        EXPECT_EQ(g_sprites.getSignature(), 77u);
        EXPECT_EQ(g_sprites.getSpritesCount(), 20);
        for(int id = 1; id <= 20; ++id)
            EXPECT_EQ(pixelsOf(g_sprites.getSpriteImage(id)), before[id - 1]) << "id " << id << " wide " << wide;
    }
}

TEST_F(SpriteManagerTest, SaveThatCannotCopyASpriteLeavesTheOldFile)
{
    SprSprite broken = solid(0, 1, {1, 2, 3, 255});
    broken.offset = 1u << 20;
    SprPlan plan;
    plan.sprites = {solid(0, 1, {1, 2, 3, 255}), broken};
    // A bad offset does not stop the load; it is first met when the save copies that sprite.
    ASSERT_TRUE(load(plan));
    m_dir.write("old.spr", "the old file");

    test::StdoutCapture log;
    g_sprites.saveSpr("old.spr");
    ASSERT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_EQ(log.errors()[0].rfind("ERROR: Failed to save 'old.spr': ", 0), 0u) << log.text();
    // A failed save must not leave a half-written file in place of the old one, so the target has
    // to stay untouched until the sprites are copied.
    EXPECT_EQ(m_dir.read("old.spr"), "the old file");
}

} // namespace
