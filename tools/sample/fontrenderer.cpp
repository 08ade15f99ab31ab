/*
 * Turns a scalable font face into a PNG glyph sheet and the text that describes its layout. For
 * each code the face's glyph is rendered into a cell-sized coverage buffer, or a hollow box is
 * drawn there instead, and the buffer is then coloured and written into its cell of the RGBA
 * sheet. The cell size comes from the face's metrics before the loop and is shared by the buffer,
 * the sheet offsets and the description, so these must change together. FreeType handles are held
 * by small owners that release them on every return path.
 */
#include <tools/sample/fontrenderer.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <tools/sample/pngwriter.h>

namespace sampleart {

namespace {

constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 256 - kFirstGlyph;
constexpr int kColumns = 16;
// Rounds up to whole rows: 224 glyphs in 16 columns give (224 + 15) / 16 = 14.
constexpr int kRows = (kGlyphCount + kColumns - 1) / kColumns;
constexpr int kDelete = 127;

// The characters that Windows-1252 puts at 128 to 159; 0 where it has none.
constexpr uint16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Codes outside 128 to 159 are their own Unicode value. A result of 0 means that the code has no
// character, and the caller then draws the missing box.
uint32_t characterOf(int code)
{
    return code >= 128 && code < 160 ? kWindows1252[code - 128] : static_cast<uint32_t>(code);
}

// Owns the FreeType instance and releases it only if it was started. Keep a single owner per
// handle, as a copy would release it a second time.
struct Library
{
    FT_Library handle = nullptr;
    ~Library()
    {
        if(handle)
            FT_Done_FreeType(handle);
    }
};

struct Face
{
    FT_Face handle = nullptr;
    ~Face()
    {
        if(handle)
            FT_Done_Face(handle);
    }
};

// One glyph's coverage (0 to 255) in a cell.
struct Coverage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    // Reading outside the cell gives 0, so compose can look at neighbours of border pixels without
    // checks of its own.
    uint8_t at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : alpha[static_cast<size_t>(y) * width + x];
    }
    // Clips ink that falls outside the cell and keeps the stronger value where a pixel is written
    // twice, as at the corners of the missing box.
    void put(int x, int y, uint8_t value)
    {
        if(x >= 0 && y >= 0 && x < width && y < height)
            alpha[static_cast<size_t>(y) * width + x] = std::max(alpha[static_cast<size_t>(y) * width + x], value);
    }
};

// The rendered bitmap copied into the coverage with its top-left at (x, y).
void copyBitmap(const FT_Bitmap& bitmap, int x, int y, Coverage& coverage)
{
    for(unsigned row = 0; row < bitmap.rows; ++row) {
        // The pitch is signed and can be negative for bitmaps stored bottom up. The cast keeps the
        // product signed; with an unsigned row it would wrap.
        const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for(unsigned column = 0; column < bitmap.width; ++column) {
            // Mono bitmaps pack eight pixels to a byte, highest bit first: column 10 is bit 5 of
            // byte 1. Otherwise a byte is one pixel's coverage.
            const uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                      ? ((line[column / 8] >> (7 - column % 8)) & 1 ? 255 : 0)
                                      : line[column];
            coverage.put(x + static_cast<int>(column), y + static_cast<int>(row), value);
        }
    }
}

// A hollow box for a code the face has no glyph for.
void missingBox(int x, int top, int width, int height, Coverage& coverage)
{
    for(int i = 0; i < width; ++i) {
        coverage.put(x + i, top, 255);
        coverage.put(x + i, top + height - 1, 255);
    }
    for(int j = 0; j < height; ++j) {
        coverage.put(x, top + j, 255);
        coverage.put(x + width - 1, top + j, 255);
    }
}

// The glyph in white over its rim or shadow in near black, as RGBA at (left, top) of the sheet.
void compose(const Coverage& glyph, GlyphStyle style, int left, int top, int sheetWidth, std::vector<uint8_t>& sheet)
{
    for(int y = 0; y < glyph.height; ++y) {
        for(int x = 0; x < glyph.width; ++x) {
            const int ink = glyph.at(x, y);
            int dark = 0;
            if(style == GlyphStyle::Outlined) {
                // The rim takes the strongest coverage among the pixel and its eight neighbours.
                // Diagonal ones count three quarters, so full ink gives 191 there and 255 straight
                // beside it, which softens the corners.
                for(int dy = -1; dy <= 1; ++dy)
                    for(int dx = -1; dx <= 1; ++dx)
                        dark = std::max(dark, glyph.at(x + dx, y + dy) * (dx != 0 && dy != 0 ? 3 : 4) / 4);
            } else if(style == GlyphStyle::Shadowed) {
                // Looking up and left is what moves the shadow down and right.
                dark = glyph.at(x - 1, y - 1) * 3 / 4;
            }
            // The ink over the dark part: alpha adds up, the colour is the ink's share of white.
            const int alpha = ink + dark * (255 - ink) / 255;
            // Leaves the pixel as the clear zeros the sheet began with, and keeps the division
            // below from dividing by zero.
            if(alpha == 0)
                continue;
            // Ink 128 over dark 255 gives alpha 255 and grey 128; rim alone has ink 0 and so comes
            // out black.
            const uint8_t grey = static_cast<uint8_t>(255 * ink / alpha);
            uint8_t* pixel = &sheet[(static_cast<size_t>(top + y) * sheetWidth + left + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = static_cast<uint8_t>(alpha);
        }
    }
}

// FreeType measures in 64ths of a pixel. This rounds up to whole pixels: 704 gives 11, 705 gives
// 12.
int pixels(FT_Pos value26_6)
{
    return static_cast<int>((value26_6 + 63) >> 6);
}

} // namespace

std::optional<RenderedFont> renderFont(const FontDesign& design, const std::string& sheetFile, std::string& error)
{
    // The library is declared before the face so that it is destroyed after it; a face must be
    // released while its library still lives.
    Library library;
    Face face;
    if(FT_Init_FreeType(&library.handle) != 0) {
        error = "cannot start the font renderer";
        return std::nullopt;
    }
    // A width of 0 tells FreeType to use the same size as the height.
    if(FT_New_Face(library.handle, design.faceFile.c_str(), 0, &face.handle) != 0 ||
       FT_Set_Pixel_Sizes(face.handle, 0, static_cast<FT_UInt>(design.pixelSize)) != 0) {
        error = "cannot read the font face " + design.faceFile;
        return std::nullopt;
    }
    // One pixel of margin on each side gives the rim or shadow room inside the cell.
    const int pad = design.style == GlyphStyle::Plain ? 0 : 1;
    const int ascent = pixels(face.handle->size->metrics.ascender);
    // FreeType's descender is negative below the baseline, hence the sign change before rounding.
    const int descent = pixels(-face.handle->size->metrics.descender);
    const int glyphHeight = ascent + descent + 2 * pad;
    const int advanceOfM = [&] {
        FT_Load_Char(face.handle, 'M', FT_LOAD_DEFAULT);
        return pixels(face.handle->glyph->advance.x);
    }();
    // An M advance of 8 with a pad of 1 gives cells 18 wide and a sheet of 288. Ink beyond the
    // cell is clipped.
    const int cellWidth = advanceOfM * 2 + 2 * pad;
    const int sheetWidth = cellWidth * kColumns, sheetHeight = glyphHeight * kRows;
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight * 4, 0);

    // Stands in for the width of a space if the face cannot load one.
    int spaceWidth = advanceOfM / 2;
    for(int code = kFirstGlyph; code < 256; ++code) {
        const uint32_t character = characterOf(code);
        Coverage coverage{cellWidth, glyphHeight, std::vector<uint8_t>(static_cast<size_t>(cellWidth) * glyphHeight)};
        const bool blank = code == ' ' || code == kDelete || code == 160;
        // Measured before the blank codes are skipped, or the face's own space width would never
        // be read.
        if(code == ' ' && FT_Load_Char(face.handle, ' ', FT_LOAD_DEFAULT) == 0)
            spaceWidth = pixels(face.handle->glyph->advance.x);
        if(blank)
            continue;
        // Index 0 is FreeType's missing glyph, so codes without a character and characters the
        // face lacks take the same path.
        const FT_UInt index = character ? FT_Get_Char_Index(face.handle, character) : 0;
        if(index == 0 || FT_Load_Glyph(face.handle, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            // The box ends just above the baseline: with ascent 12 and pad 1 it covers rows 4 to
            // 12. A width of at least 3 keeps it hollow.
            missingBox(pad + 1, pad + ascent / 4, std::max(3, advanceOfM / 2), ascent * 3 / 4, coverage);
        } else {
            const FT_GlyphSlot slot = face.handle->glyph;
            // In monospace the pen starts at the cell's left; elsewhere the ink does, since the
            // engine takes a glyph's width from its rightmost ink.
            const int x = pad + (design.monospace ? std::max(0, static_cast<int>(slot->bitmap_left)) : 0);
            // The slot's bitmap is replaced by the next load, so it is copied at once. Its top
            // counts upward from the baseline: ascent 12, pad 1 and top 9 give row 4.
            copyBitmap(slot->bitmap, x, pad + ascent - slot->bitmap_top, coverage);
        }
        // Code 65 has index 33, which is column 1 of row 2. Skipped codes still keep their cells,
        // so this sum holds for all codes.
        const int index0 = code - kFirstGlyph;
        compose(coverage, design.style, index0 % kColumns * cellWidth, index0 / kColumns * glyphHeight, sheetWidth,
                sheet);
    }

    RenderedFont font;
    font.sheet = pngBytes(sheetWidth, sheetHeight, sheet);
    if(font.sheet.empty()) {
        error = "cannot compress the glyph sheet of " + design.name;
        return std::nullopt;
    }
    // Only proportional plain and shadowed fonts ask for an extra pixel between glyphs.
    const int spacing = design.monospace || design.style == GlyphStyle::Outlined ? 0 : 1;
    font.description = "Font\n  name: " + design.name + "\n  texture: " + sheetFile +
                       "\n  height: " + std::to_string(glyphHeight) + "\n  glyph-size: " + std::to_string(cellWidth) +
                       " " + std::to_string(glyphHeight) + "\n  first-glyph: " + std::to_string(kFirstGlyph) +
                       "\n  spacing: " + std::to_string(spacing) +
                       " 0\n  space-width: " + std::to_string(spaceWidth + pad) + "\n";
    if(design.monospace)
        font.description += "  fixed-glyph-width: " + std::to_string(advanceOfM) + "\n";
    if(design.isDefault)
        font.description += "  default: true\n";
    return font;
}

} // namespace sampleart
