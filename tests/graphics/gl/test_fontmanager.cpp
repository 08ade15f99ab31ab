/*
 * Checks how the global font registry g_fonts imports, replaces, looks up and clears bitmap fonts,
 * and which font serves as the default. The tests write small .qzfont descriptions through the
 * fixture, import them by path and then query the registry. The registry outlives a single test,
 * so the fixture empties it on both sides of each one. Failures are judged by the captured log
 * lines as well as by return values, and the last test drives the same registry from Lua.
 */
#include "glyphsheettest.h"

#include <framework/graphics/fontmanager.h>
#include <framework/graphics/graphicsluafunctions.h>
#include <tests/platform/logcapture.h>
#include <tests/support/luarunner.h>

namespace {

class FontManagerTest : public GlyphSheetTest
{
protected:
    void SetUp() override
    {
        GlyphSheetTest::SetUp();
        g_fonts.clearFonts();
    }
    void TearDown() override
    {
        // Fonts go before the base fixture is torn down, so whatever they hold is let go while
        // that environment still stands.
        g_fonts.clearFonts();
        GlyphSheetTest::TearDown();
    }

    // Writes fonts/<file>.qzfont describing a font of that name.
    void writeFont(const std::string& file, const std::string& name, const std::string& extra = "")
    {
        write("fonts/" + file + ".qzfont", fontFile(name, extra));
    }
    // Gives "null" when there is no default font, as after terminate(), so a comparison fails with
    // readable text instead of using a null pointer.
    static std::string defaultName() { return g_fonts.getDefaultFont() ? g_fonts.getDefaultFont()->getName() : "null"; }
};

TEST_F(FontManagerTest, ImportCompletesTheFileNameAndReplacesFontsByName)
{
    writeFont("verdana-11px-rounded", "verdana");
    writeFont("other", "other");
    writeFont("verdana-bold", "verdana", "  fixed-glyph-width: 7\n");
    // The first path lacks the extension and the second has it; both must find their file.
    EXPECT_TRUE(g_fonts.importFont("/fonts/verdana-11px-rounded"));
    EXPECT_TRUE(g_fonts.importFont("/fonts/other.qzfont"));
    // The registry is keyed by the name inside the file, not by the file name.
    EXPECT_TRUE(g_fonts.fontExists("verdana"));
    EXPECT_FALSE(g_fonts.fontExists("verdana-11px-rounded"));

    EXPECT_TRUE(g_fonts.importFont("/fonts/verdana-bold"));
    // The third import carries the name "verdana" again: three imports leave two fonts. The old
    // entry is removed and the new one added at the end, so "other" moves up to index 0.
    ASSERT_EQ(g_fonts.getFonts().size(), 2u);
    EXPECT_EQ(g_fonts.getFonts()[0]->getName(), "other");
    EXPECT_EQ(g_fonts.getFonts()[1]->getName(), "verdana");
    // Width 7 comes from the extra line of verdana-bold, which shows that the lookup finds the
    // replacement.
    EXPECT_EQ(g_fonts.getFont("verdana")->getGlyphsSize()[uint8_t('a')].width(), 7);
    ASSERT_TRUE(g_fonts.getFont("verdana")->getTexture());
}

TEST_F(FontManagerTest, DefaultFontFollowsTheDefaultKeyUnlessThereIsNone)
{
    writeFont("plain", "plain");
    writeFont("chosen", "chosen", "  default: true\n");
    writeFont("declined", "declined", "  default: false\n");
    const std::pair<std::string, std::string> imports[] = {
        // The empty font is the default until a font asks for the place.
        {"plain", "emptyfont"},
        {"chosen", "chosen"},
        {"declined", "chosen"},
    };
    // The rows build on each other: each import is judged against the default that the earlier
    // ones left.
    for(const auto& [file, expected] : imports) {
        EXPECT_TRUE(g_fonts.importFont("/fonts/" + file));
        EXPECT_EQ(defaultName(), expected) << file;
    }
    g_fonts.setDefaultFont("plain");
    EXPECT_EQ(defaultName(), "plain");

    // Without any default font, the next import takes the place whatever it says.
    g_fonts.terminate();
    EXPECT_EQ(defaultName(), "null");
    EXPECT_FALSE(g_fonts.fontExists("plain"));
    EXPECT_TRUE(g_fonts.importFont("/fonts/declined"));
    EXPECT_EQ(defaultName(), "declined");
}

TEST_F(FontManagerTest, UnknownNamesAndFailedImportsAreLogged)
{
    LogCapture log;
    writeFont("plain", "plain");
    ASSERT_TRUE(g_fonts.importFont("/fonts/plain"));
    // Kept to compare by identity. "plain" did not ask to be the default, so this is still the
    // empty font.
    const BitmapFontPtr empty = g_fonts.getDefaultFont();

    EXPECT_EQ(g_fonts.getFont("nothing"), empty);
    // An unknown name leaves the default as it was and logs the same line as the failed lookup,
    // hence two equal lines.
    g_fonts.setDefaultFont("nothing");
    EXPECT_EQ(g_fonts.getDefaultFont(), empty);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>({"ERROR: font 'nothing' not found", "ERROR: font 'nothing' not found"}));

    write("fonts/nonode.qzfont", "Other\n  name: x\n");
    write("fonts/noname.qzfont", "Font\n  height: 10\n");
    // This file names itself "plain", so its failing import also removes the "plain" imported
    // above.
    write("fonts/badsheet.qzfont", "Font\n  name: plain\n  texture: sheet\n  height: 10\n  glyph-size: 0 10\n");
    writeFont("maybe", "maybe", "  default: maybe\n");
    const std::string files[] = {"missing", "nonode", "noname", "badsheet", "maybe"};
    for(const std::string& file : files) {
        EXPECT_FALSE(g_fonts.importFont("/fonts/" + file)) << file;
        ASSERT_FALSE(log.lines().empty());
        // A search from position 0 that returns 0 means the line starts with this text; the reason
        // after it is left open.
        EXPECT_EQ(log.lines().back().rfind("ERROR: Unable to load font from file '/fonts/" + file + ".qzfont': ", 0),
                  0u)
            << log.lines().back();
    }
    // The font that a failed import would have replaced is gone; one whose "default" value is
    // not a bool stays, but not as the default font.
    EXPECT_FALSE(g_fonts.fontExists("plain"));
    EXPECT_TRUE(g_fonts.fontExists("maybe"));
    EXPECT_EQ(g_fonts.getDefaultFont(), empty);

    // After clearing, every name is unknown and the default font is a new empty font.
    g_fonts.clearFonts();
    EXPECT_FALSE(g_fonts.fontExists("maybe"));
    // The old empty font is still held here, so its address can't be reused and the inequality
    // proves a new object.
    EXPECT_NE(g_fonts.getFont("maybe"), empty);
    EXPECT_EQ(defaultName(), "emptyfont");
}

TEST_F(FontManagerTest, ScriptsImportAndChooseFonts)
{
    g_lua.init();
    registerGraphicsLuaFunctions();
    writeFont("plain", "plain");
    writeFont("second", "second");
    // The first row counts the entries of the g_fonts table; 4 matches the functions that the
    // scripts in this test call.
    const std::pair<std::string, std::string> cases[] = {
        {"(function() local n = 0 for _ in pairs(g_fonts) do n = n + 1 end return n end)()", "4"},
        {"g_fonts.importFont('/fonts/plain')", "true"},
        {"g_fonts.importFont('/fonts/second')", "true"},
        {"g_fonts.fontExists('plain')", "true"},
        {"g_fonts.fontExists('third')", "false"},
    };
    for(const auto& [expression, expected] : cases)
        EXPECT_EQ(test::evalLua(expression), expected) << expression;
    test::runLua("g_fonts.setDefaultFont('second')");
    EXPECT_EQ(defaultName(), "second");
    test::runLua("g_fonts.clearFonts()");
    EXPECT_TRUE(g_fonts.getFonts().empty());
    g_lua.closeLuaState();
}

} // namespace
