#pragma once

#include "resourcegltest.h"

#include <map>
#include <string>

#include <framework/graphics/bitmapfont.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/qzml/qzmlnode.h>

// A generated glyph sheet of 16 columns of 8 x 10 cells for the codes 32 to 255. The glyphs
// named in the widths are opaque white from column 0 to width - 1 over the glyph height; every
// other cell is transparent.
class GlyphSheetTest : public ResourceGlTest
{
protected:
    using ResourceGlTest::ResourceGlTest;

    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 10;
    static constexpr int kColumns = 16;
    static constexpr int kSheetWidth = kCellWidth * kColumns;
    static constexpr int kSheetHeight = kCellHeight * 14;

    void SetUp() override
    {
        ResourceGlTest::SetUp();
        writeSheet("fonts/sheet.png", {{'a', 5}, {'b', 6}, {'c', 5}, {'i', 3}, {'w', 8}, {'x', 4}});
    }

    void writeSheet(const std::string& file, const std::map<int, int>& widths)
    {
        std::vector<uint8> pixels(size_t(kSheetWidth) * kSheetHeight * 4, 0);
        for(const auto& [code, width] : widths) {
            const int cellX = (code - 32) % kColumns * kCellWidth;
            const int cellY = (code - 32) / kColumns * kCellHeight;
            for(int y = cellY; y < cellY + kCellHeight; ++y)
                for(int x = cellX; x < cellX + width; ++x)
                    std::fill_n(&pixels[(size_t(y) * kSheetWidth + x) * 4], 4, uint8(255));
        }
        write(file, pngBytes(kSheetWidth, kSheetHeight, pixels));
    }

    // A font description with the sheet and the given extra keys (one "key: value" per line).
    std::string fontFile(const std::string& name, const std::string& extra = "") const
    {
        return "Font\n  name: " + name +
               "\n  texture: sheet\n  height: 10\n  glyph-size: 8 10\n  y-offset: 3\n"
               "  spacing: 1 2\n" +
               extra;
    }

    // A font loaded from a description written to fonts/<name>.qzfont.
    BitmapFontPtr loadFont(const std::string& extra = "")
    {
        write("fonts/test.qzfont", fontFile("test", extra));
        const QZMLNodePtr node = QZMLDocument::parse("/fonts/test.qzfont")->at("Font");
        BitmapFontPtr font(new BitmapFont("test"));
        font->load(node);
        return font;
    }
};
