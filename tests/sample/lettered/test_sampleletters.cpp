// The sample's fonts and lettered pictures, made with FreeType, read back through the client's
// own readers.
#include <tests/sample/samplecontenttest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <framework/graphics/image.h>
#include <tests/platform/logcapture.h>
#include <tools/sample/arenapictures.h>
#include <tools/sample/gamescreenpictures.h>
#include <tools/sample/samplefonts.h>

namespace {

// The fonts written beside the world, under "fonts" as in the sample work directory.
class SampleFontsTest : public SampleContentTest
{
protected:
    void SetUp() override
    {
        SampleContentTest::SetUp();
        std::string error;
        ASSERT_TRUE(samplefonts::write(m_dir.file("fonts"), error)) << error;
    }
};

// Every font imports, the antialiased one becomes the default, and every code from 33 to 255
// but 127 and 160 has ink of its own in the sheet: narrower than the cell, which an empty cell
// would fill.
TEST_F(SampleFontsTest, FontsLoadWithAGlyphForEveryLatin1Code)
{
    LogCapture log;
    std::map<std::string, BitmapFontPtr> loaded;
    for(const sampleart::FontDesign& design : samplefonts::fonts()) {
        SCOPED_TRACE(design.name);
        ASSERT_TRUE(g_fonts.importFont("/fonts/" + design.name));
        const BitmapFontPtr font = g_fonts.getFont(design.name);
        ASSERT_EQ(font->getName(), design.name);
        ASSERT_TRUE(font->getTexture());
        const ImagePtr sheet = Image::load("/fonts/" + design.name + ".png");
        ASSERT_TRUE(sheet);
        const int cellWidth = sheet->getWidth() / 16;
        for(int code = 33; code < 256; ++code) {
            if(code == 127 || code == 160)
                continue;
            const int width = font->getGlyphsSize()[code].width();
            EXPECT_GT(width, 0) << code;
            if(!design.monospace)
                EXPECT_LT(width, cellWidth) << code;
        }
        loaded[design.name] = font;
    }
    EXPECT_EQ(g_fonts.getDefaultFont()->getName(), "verdana-11px-antialised");
    EXPECT_GT(loaded["sans-bold-16px"]->getGlyphHeight(), loaded["verdana-11px-rounded"]->getGlyphHeight());
    const BitmapFontPtr& console = loaded["terminus-14px-bold"];
    EXPECT_EQ(console->getGlyphsSize()[int('i')].width(), console->getGlyphsSize()[int('W')].width());
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

// The names over the map stay readable on any ground: the rounded font's letters are white ink
// in a dark rim.
TEST_F(SampleFontsTest, TheMapFontOutlinesItsGlyphs)
{
    const ImagePtr sheet = Image::load("/fonts/verdana-11px-rounded.png");
    ASSERT_TRUE(sheet);
    const int cellWidth = sheet->getWidth() / 16, cellHeight = sheet->getHeight() / 14;
    const int index = 'H' - 32;
    int ink = 0, rim = 0;
    for(int y = index / 16 * cellHeight; y < (index / 16 + 1) * cellHeight; ++y) {
        for(int x = index % 16 * cellWidth; x < (index % 16 + 1) * cellWidth; ++x) {
            const uint8* p = sheet->getPixelData() + (size_t(y) * sheet->getWidth() + x) * 4;
            ink += p[3] == 255 && p[0] == 255;
            rim += p[3] > 128 && p[0] < 64;
        }
    }
    EXPECT_GT(ink, 10);
    EXPECT_GT(rim, ink);
}

// The arena's pictures read back through the client's reader at their sizes; the buttons hold
// three bands and the nine-slice pictures room for the borders the arena cuts them by.
TEST_F(SampleFontsTest, ArenaPicturesLoadAndFitTheirCuts)
{
    std::string error;
    ASSERT_TRUE(arenapictures::write(m_dir.file("pictures"), error)) << error;
    std::string generatedError;
    for(const arenapictures::Picture& picture : arenapictures::pictures(generatedError)) {
        SCOPED_TRACE(picture.path);
        const ImagePtr image = Image::load("/pictures/" + picture.path);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getWidth(), picture.image.width());
        EXPECT_EQ(image->getHeight(), picture.image.height());
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZX_SAMPLE_DIR) / picture.path));
    }
    const std::map<std::string, int> borders = {{"button-primary", 6}, {"button-secondary", 6}, {"button-danger", 6},
                                                {"panel", 12},         {"panel-compact", 8},    {"bar-track", 3},
                                                {"bar-fill-gold", 2},  {"header-rule", 24}};
    for(const auto& [name, border] : borders) {
        SCOPED_TRACE(name);
        const ImagePtr image = Image::load("/pictures/arena-ui/" + name + ".png");
        ASSERT_TRUE(image);
        const int bandHeight = name.starts_with("button") ? image->getHeight() / 3 : image->getHeight();
        if(name.starts_with("button"))
            EXPECT_EQ(bandHeight * 3, image->getHeight());
        EXPECT_GT(image->getWidth(), 2 * border);
        if(name != "header-rule")
            EXPECT_GT(bandHeight, 2 * border);
    }
    EXPECT_FALSE(arenapictures::write(m_dir.file("other"), error, m_dir.file("no-faces")));
    EXPECT_NE(error.find("no-faces"), std::string::npos) << error;
}

// The level ring's mask as committed, read back through the client's reader: the stone around
// the ring and in its hole, its rim, and the ring itself clear for the progress below.
TEST_F(SampleFontsTest, LevelRingMatchesTheCommittedPicture)
{
    std::string error;
    ASSERT_TRUE(samplepictures::write(m_dir.file("pictures"), gamescreenpictures::pictures(), error)) << error;
    std::filesystem::copy_file(std::filesystem::path(ZX_SAMPLE_DIR) / "gamescreen/level-ring.png",
                               m_dir.file("committed-level-ring.png"));
    const ImagePtr generated = Image::load("/pictures/gamescreen/level-ring.png");
    const ImagePtr committed = Image::load("/committed-level-ring.png");
    ASSERT_TRUE(generated && committed);
    EXPECT_EQ(generated->getWidth(), 36);
    EXPECT_EQ(generated->getHeight(), 36);
    EXPECT_EQ(generated->getPixels(), committed->getPixels());
    const auto alpha = [&generated](int x, int y) { return generated->getPixels()[(y * 36 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 255);   // the corner's stone
    EXPECT_EQ(alpha(18, 18), 255); // the hole
    EXPECT_EQ(alpha(18, 4), 0);    // on the ring
}

// A face that cannot be read, or a folder that cannot be written, fails with the reason.
TEST(SampleFonts, FailuresAreReported)
{
    const test::TempDir dir;
    std::string error;
    EXPECT_FALSE(samplefonts::write(dir.file("fonts"), error, dir.file("no-faces")));
    EXPECT_NE(error.find("no-faces"), std::string::npos) << error;
    dir.write("file", "x");
    error.clear();
    EXPECT_FALSE(samplefonts::write(dir.file("file"), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(sampleworld::write(dir.file("file")));
}

} // namespace
