/*
 * Checks how an appearance's sprites become textures, frame rectangles, drawn output, lights and
 * exported images. SetUp() writes and loads one small set of four sprites; each test then
 * describes its appearances in a DatFile, loads it, and refers to the sprites by their ids. Since
 * the pixels of the sprites are known, the expected rectangles and colours can be worked out by
 * hand. The results are seen in three ways: by reading textures back, through a recording painter,
 * and as pixels of a real drawing.
 */
#include <tests/graphics/gl/resourcegltest.h>

#include <client/game/game.h>
#include <client/map/lightview.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/image.h>
#include <framework/graphics/texture.h>
#include <framework/lua/luainterface.h>
#include <tests/support/recordingpainter.h>
#include <tests/support/stdoutcapture.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace {

const tools::SprPixel kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kPurple{128, 0, 128};

// Sprites 1 to 4: three red pixels at (10..12, 0); a pixel of each mask colour and one other
// along row 0; all blue; one green pixel at (10, 5).
std::vector<tools::SprSprite> sprites()
{
    // Sprite ids start at 1, so id n is list[n - 1], and id 0 stands for an empty tile. A run
    // starts at pixel row * 32 + column: 5 * 32 + 10 is (10, 5). The 1024 blue pixels fill the
    // whole 32 x 32 tile.
    std::vector<tools::SprSprite> list(4);
    list[0].runs = {{10, {kRed, kRed, kRed}}};
    list[1].runs = {{0, {kRed, kGreen, kBlue, kYellow, kPurple}}};
    list[2].runs = {{0, std::vector<tools::SprPixel>(1024, kBlue)}};
    list[3].runs = {{5 * 32 + 10, {kGreen}}};
    return list;
}

class AppearancePicture : public ResourceGlTest
{
protected:
    void SetUp() override
    {
        ResourceGlTest::SetUp();
        g_lua.init();
        g_things.init();
        g_game.setClientVersion(1000);
        for(Qzc::GameFeature feature : {Qzc::WideSpriteIds, Qzc::SpriteAlpha, Qzc::AnimatorBlocks})
            g_game.disableFeature(feature);
        tools::SprPlan plan;
        plan.sprites = sprites();
        write("things.spr", tools::makeSpr(plan));
        ASSERT_TRUE(g_sprites.loadSpr("things"));
    }
    void TearDown() override
    {
        // The managers, the game and Lua are globals that outlive a test, so what was loaded or
        // set here has to go before the next one starts.
        g_things.terminate();
        g_sprites.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        ResourceGlTest::TearDown();
    }

    void load(const datgen::DatFile& file)
    {
        write("things.dat", datgen::build(file, {1000}));
        ASSERT_TRUE(g_things.loadDat("things"));
    }

    static const ThingTypePtr& item(uint16 id) { return g_things.getThingType(id, ThingCategoryItem); }

    // The RGBA bytes of the pixel at (x, y) of a picture or of a texture's level 0.
    static Pixel at(const std::vector<uint8>& pixels, int width, int x, int y)
    {
        // Rows lie one after the other at four bytes a pixel: with a width of 64, pixel (1, 1)
        // starts at byte 260. The width must be that of the whole picture, not of one frame.
        const uint8* p = &pixels[(y * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static std::vector<uint8> texturePixels(const TexturePtr& texture)
    {
        // glGetTexImage() writes the complete level, so the buffer is sized by the texture's GL
        // size. A buffer for a smaller picture size would be overrun.
        std::vector<uint8> pixels(texture->getGlSize().width() * texture->getGlSize().height() * 4);
        glBindTexture(GL_TEXTURE_2D, texture->getId());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

const Pixel kWhitePixel{255, 255, 255, 255}, kClear{0, 0, 0, 0};

} // namespace

TEST_F(AppearancePicture, OutfitMasksAreMadeFromLayerOne)
{
    datgen::DatFile file;
    file.counts[1] = 1;
    datgen::FrameGroup& outfit = file.at(1, 1).group();
    outfit.layers = 2;
    // Layer 0 is the all blue sprite, layer 1 the one with the mask colours. The layers give five
    // frames: the picture itself and one mask for each of four colours.
    outfit.sprites = {3, 2};
    load(file);
    const ThingTypePtr& type = g_things.getThingType(1, ThingCategoryCreature);
    const TexturePtr& texture = type->getTexture(0);
    ASSERT_TRUE(texture);
    // Five frames: 2 x 4 tiles.
    ASSERT_EQ(texture->getSize(), Size(64, 128));
    const std::vector<uint8> pixels = texturePixels(texture);
    EXPECT_EQ(at(pixels, 64, 0, 0), (Pixel{0, 0, 255, 255}));
    // Frame l's cell starts at ((l mod 2) x 32, (l / 2) x 32); mask l keeps its colour's pixel.
    const Point cells[] = {{32, 0}, {0, 32}, {32, 32}, {0, 64}};
    for(int mask = 0; mask < 4; ++mask) {
        SCOPED_TRACE(mask + 1);
        // Red, green, blue and yellow lie at x 0 to 3, so mask 0 keeps only x 0, and so on. The
        // kept pixel turns white, and the purple one at x 4 is in no mask.
        for(int x = 0; x < 5; ++x)
            EXPECT_EQ(at(pixels, 64, cells[mask].x + x, cells[mask].y), x == mask ? kWhitePixel : kClear) << x;
        EXPECT_EQ(type->getTexturesFramesOriginRects(0)[mask + 1], Rect(cells[mask], Size(32, 32)));
    }
}

TEST_F(AppearancePicture, FrameRectanglesOffsetsAndExactSizes)
{
    datgen::DatFile file;
    file.at(0, 100).group().sprites = {1};
    file.at(0, 101).group().sprites = {0};
    datgen::FrameGroup& deep = file.at(0, 102).group();
    deep.patternZ = 2;
    deep.sprites = {4, 0};
    load(file);

    ASSERT_TRUE(item(100)->getTexture(0));
    // The frame is trimmed to its visible pixels, here the three red ones, and the offset says
    // where they start in the cell.
    EXPECT_EQ(item(100)->getTexturesFramesRects(0)[0], Rect(10, 0, 3, 1));
    EXPECT_EQ(item(100)->getTexturesFramesOffsets(0)[0], Point(10, 0));
    EXPECT_EQ(item(100)->getExactSize(), 32);
    // An all-transparent frame keeps the inverted cell.
    ASSERT_TRUE(item(101)->getTexture(0));
    const Rect empty = item(101)->getTexturesFramesRects(0)[0];
    // With no visible pixel to move them, left and top stay at 31 and right and bottom at 0, so
    // right is less than left.
    EXPECT_EQ(Point(empty.left(), empty.top()), Point(31, 31));
    EXPECT_EQ(Point(empty.right(), empty.bottom()), Point(0, 0));
    EXPECT_EQ(item(101)->getTexturesFramesOffsets(0)[0], Point(31, 31));
    // Sprite 4's pixel at (10, 5) leaves 22 columns and 27 rows to the far edges of the cell, and
    // the larger one is the size.
    EXPECT_EQ(item(102)->getExactSize(0, 0, 0, 0, 0), 27);
    // A z pattern past the count answers the last one's size.
    EXPECT_EQ(item(102)->getExactSize(0, 0, 0, 5, 0), 1);
    EXPECT_EQ(item(102)->getExactSize(0, 0, 0, 0, 1), 0);
}

TEST_F(AppearancePicture, DrawRectanglesAtScaleOneAndTwo)
{
    datgen::DatFile file;
    file.at(0, 100).group().sprites = {1};
    datgen::Appearance& big = file.at(0, 101).point(25, 8, 8);
    big.group().width = big.group().height = 2;
    big.group().realSize = 64;
    big.group().sprites = {3, 3, 3, 3};
    load(file);
    write("opacity.qzml", "items\n  100\n    opacity: 0.5\n");
    for(uint16 id : {100, 101})
        ASSERT_TRUE(item(id)->getTexture(0));

    RecordingPainter painter;
    // A frame of 2 x 2 tiles reaches up and left from its tile: 100 - 8 - 32 = 60, and 64 pixels
    // end at 123. At scale 2 the displacement doubles as well: 100 - 2 * 40 = 20.
    item(101)->draw(Point(100, 100), 1.0f, 0, 0, 0, 0, 0);
    item(101)->draw(Point(100, 100), 2.0f, 0, 0, 0, 0, 0);
    item(100)->draw(Point(100, 100), 1.0f, 0, 0, 0, 0, 0);
    // At scale 2 the whole cell is drawn, transparent border and all.
    item(100)->draw(Point(100, 100), 2.0f, 0, 0, 0, 0, 0);
    // Layer 1 does not exist, so this draws nothing and the list below has four entries for five
    // calls.
    item(100)->draw(Point(100, 100), 1.0f, 1, 0, 0, 0, 0);
    EXPECT_EQ(painter.take(),
              (std::vector<std::string>{"drawTexturedRect 60,60,123,123", "drawTexturedRect 20,20,147,147",
                                        "drawTexturedRect 110,100,112,100", "drawTexturedRect 100,100,163,163"}));

    // Loaded only now, so the draws above show that an opaque item sets no colour. With an opacity
    // the colour is set before the draw and put back to white after it, or later draws would be
    // faded too.
    ASSERT_TRUE(g_things.loadQzml("opacity"));
    item(100)->draw(Point(0, 0), 1.0f, 0, 0, 0, 0, 0);
    EXPECT_EQ(painter.take(),
              (std::vector<std::string>{"setColor " + stdext::to_string(Color(1.0f, 1.0f, 1.0f, 0.5f)),
                                        "drawTexturedRect 10,0,12,0", "setColor " + stdext::to_string(Color::white)}));
}

TEST_F(AppearancePicture, LightsGoToTheCentreOfTheDrawnRectangle)
{
    datgen::DatFile file;
    file.at(0, 100).light(22, 5, 215).group().sprites = {1};
    file.at(0, 101).light(22, 0, 215).group().sprites = {1};
    load(file);
    const LightViewPtr view(new LightView);
    item(100)->draw(Point(100, 100), 1.0f, 0, 0, 0, 0, 0, view.get());
    item(101)->draw(Point(100, 100), 1.0f, 0, 0, 0, 0, 0, view.get());
    item(100)->draw(Point(100, 100), 2.0f, 0, 0, 0, 0, 0, view.get());
    // Item 101 has light of intensity 0 and adds no source, which leaves those of the two draws of
    // item 100.
    ASSERT_EQ(view->getLightSources().size(), 2u);
    // At scale 1 the trimmed rectangle runs from 110 to 112, with its centre at 111. At scale 2
    // the whole cell runs from 100 to 163, with its centre at 131. The radius is scale times
    // intensity times 32.
    EXPECT_EQ(view->getLightSources()[0].center, Point(111, 100));
    EXPECT_EQ(view->getLightSources()[1].center, Point(131, 131));
    EXPECT_EQ(view->getLightSources()[1].radius, 2 * 5 * 32);
}

TEST_F(AppearancePicture, DrawnPixelsOnMesa)
{
    datgen::DatFile file;
    datgen::Appearance& big = file.at(0, 100).point(25, 8, 8);
    big.group().width = big.group().height = 2;
    big.group().realSize = 64;
    big.group().sprites = {3, 0, 0, 1};
    load(file);
    g_painter->clear(Color::black);
    item(100)->draw(Point(100, 100), 1.0f, 0, 0, 0, 0, 0);
    // Sprite 3 is the bottom-right tile, sprite 1 the top-left one: its red dots start at
    // (60 + 10, 60).
    const auto rgb = [this](int x, int y) {
        const Pixel p = pixel(x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    using Rgb = std::array<int, 3>;
    // The picture covers 60 to 123 on both axes and the blue tile starts at 92. So (123, 123) is
    // its last pixel and (124, 124) lies just outside; (80, 80) falls in the clear part of the top
    // left tile.
    EXPECT_EQ(rgb(95, 95), (Rgb{0, 0, 255}));
    EXPECT_EQ(rgb(123, 123), (Rgb{0, 0, 255}));
    EXPECT_EQ(rgb(70, 60), (Rgb{255, 0, 0}));
    EXPECT_EQ(rgb(69, 60), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(124, 124), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(80, 80), (Rgb{0, 0, 0}));
}

TEST_F(AppearancePicture, CustomImagesReplacePhaseZero)
{
    datgen::DatFile file;
    file.at(0, 100).group().patternX = 5;
    file.at(0, 100).group().sprites = {1, 1, 1, 1, 1};
    file.at(0, 101).group().sprites = {1};
    load(file);
    write("small.png", solidPng(32, 32, Color::green));
    write("adjust.qzml", "items\n  100\n    image: small\n  101\n    image: missing\n");
    ASSERT_TRUE(g_things.loadQzml("adjust"));

    // Only the first cell lies inside the smaller picture; the others stay empty.
    ASSERT_TRUE(item(100)->getTexture(0));
    EXPECT_EQ(item(100)->getExactSize(0, 0), 32);
    // A cell outside the picture has size 0, and drawing its pattern records no call.
    EXPECT_EQ(item(100)->getExactSize(0, 1), 0);
    RecordingPainter painter;
    item(100)->draw(Point(0, 0), 1.0f, 0, 1, 0, 0, 0);
    EXPECT_TRUE(painter.take().empty());
    // A picture that cannot be loaded gives way to the sprites.
    test::StdoutCapture log;
    ASSERT_TRUE(item(101)->getTexture(0));
    EXPECT_EQ(item(101)->getTexturesFramesRects(0)[0], Rect(10, 0, 3, 1));
    EXPECT_NE(log.text().find("unable to load image"), std::string::npos);
}

TEST_F(AppearancePicture, ExportedPixelsAreTheSprites)
{
    datgen::DatFile file;
    datgen::FrameGroup& group = file.at(0, 100).group();
    group.layers = 2;
    group.patternX = 2;
    group.phases = 2;
    // The order of the ids is layer first, then x pattern, then phase. For p 1, x 1 and l 0 the
    // index is (1 * 2 + 1) * 2 + 0 = 6, which is sprite 2.
    group.sprites = {1, 2, 3, 4, 4, 3, 2, 1};
    file.at(0, 101).group().width = 0;
    load(file);
    item(100)->exportImage("export.png");
    const ImagePtr image = Image::loadPNG("export.png");
    ASSERT_TRUE(image);
    // Patterns run across, once for each layer, and phases run down: 2 * 2 * 32 by 2 * 32.
    ASSERT_EQ(image->getSize(), Size(128, 64));
    const std::vector<tools::SprSprite> list = sprites();
    for(int p = 0; p < 2; ++p)
        for(int l = 0; l < 2; ++l)
            for(int x = 0; x < 2; ++x) {
                const uint32_t id = group.sprites[(p * 2 + x) * 2 + l];
                const std::vector<uint8_t> expected = tools::sprPixels(list[id - 1], false);
                for(int py = 0; py < 32; ++py)
                    for(int px = 0; px < 32; ++px) {
                        const Pixel want = at(expected, 32, px, py);
                        const Pixel got = at(image->getPixels(), 128, (x + 2 * l) * 32 + px, p * 32 + py);
                        ASSERT_EQ(got[3], want[3]) << p << l << x << " " << px << "," << py;
                        // Colours are compared only where the sprite is visible; elsewhere equal
                        // alpha is enough.
                        if(want[3] != 0) {
                            ASSERT_EQ(got, want) << p << l << x << " " << px << "," << py;
                        }
                    }
            }

    const auto failure = [](const ThingTypePtr& type) {
        try {
            type->exportImage("never.png");
        } catch(const stdext::exception& e) {
            return std::string(e.what());
        }
        // Reached only if nothing was thrown; the empty string then fails the comparison with the
        // expected message.
        return std::string();
    };
    EXPECT_EQ(failure(ThingTypePtr(new ThingType)), "cannot export null thingtype");
    EXPECT_EQ(failure(item(101)), "cannot export thingtype without sprites");
}

// Frame groups of different sizes leave later phases short of sprite ids, and a phase may hold
// more frames than the largest texture: neither reads or writes past its list or picture.
TEST_F(AppearancePicture, ShortSpriteListsAndOversizedPhases)
{
    datgen::DatFile file;
    file.counts[1] = 1;
    datgen::Appearance& outfit = file.at(1, 1);
    outfit.groups.resize(2);
    outfit.groups[0].sprites = {3};
    outfit.groups[1].width = outfit.groups[1].height = 2;
    outfit.groups[1].realSize = 64;
    outfit.groups[1].sprites = {3, 3, 3, 3};
    datgen::FrameGroup& many = file.at(0, 100).group();
    many.patternX = 255;
    many.patternY = 5;
    many.sprites.assign(255 * 5, 3);
    datgen::FrameGroup& wide = file.at(0, 101).group();
    wide.width = 33;
    wide.realSize = 255;
    wide.sprites.assign(33, 3);
    write("things.dat", datgen::build(file, {1000, false, false, true}));
    // The outfit has two frame groups, and the feature must be on before loadDat() reads a file
    // built with them.
    g_game.enableFeature(Qzc::CreatureFrameGroups);
    ASSERT_TRUE(g_things.loadDat("things"));

    const ThingTypePtr& type = g_things.getThingType(1, ThingCategoryCreature);
    // One id from the first group and four from the second. At 2 x 2 tiles a phase takes four ids,
    // so phase 0 uses up the first four and leaves one for phase 1.
    ASSERT_EQ(type->getSprites().size(), 5u);
    // Phase 1 has one id (sprite 3, the frame's bottom-right tile) and three past the list.
    ASSERT_TRUE(type->getTexture(1));
    EXPECT_EQ(type->getTexturesFramesRects(1)[0], Rect(32, 32, 32, 32));
    type->exportImage("outfit.png");

    // 1,275 frames in a texture of 1,024 cells: the last ones have none.
    EXPECT_EQ(item(100)->getExactSize(0, 0, 0), 32);
    // Pattern (254, 4) is frame 4 * 255 + 254 = 1274, beyond the 1,024 cells, so its size is 0 and
    // the draw below records nothing.
    EXPECT_EQ(item(100)->getExactSize(0, 254, 4), 0);
    RecordingPainter painter;
    item(100)->draw(Point(0, 0), 1.0f, 0, 254, 4, 0, 0);
    item(101)->draw(Point(0, 0), 1.0f, 0, 0, 0, 0, 0);
    EXPECT_TRUE(painter.take().empty());
    // One frame of 33 tiles is 1,056 pixels wide and gets no cell at all, so even its first frame
    // has size 0.
    EXPECT_EQ(item(101)->getExactSize(), 0);
}
