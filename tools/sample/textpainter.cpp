/*
 * Draws text with FreeType by first collecting the letters' coverage in a grid, then blending
 * shadow, rim and fill from that grid into an image. The constructor opens the face and leaves a
 * message in m_error on failure; hasGlyph and render check it before touching the face. The face's
 * loaded glyph slot is reused for each character, so its data must be consumed before the next
 * load.
 */
#include <tools/sample/textpainter.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace sampleart {

// Owns both handles. The face goes first because closing the library also frees its faces; the
// null checks cover a constructor that failed halfway.
struct TextPainter::FreeType
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~FreeType()
    {
        if(face)
            FT_Done_Face(face);
        if(library)
            FT_Done_FreeType(library);
    }
};

namespace {

// Coverage (0 to 1) of the letters over a grid.
struct Coverage
{
    int width = 0;
    int height = 0;
    std::vector<double> value;

    // Points off the grid read as 0, so grown and the shadow offset can look past the edges
    // without checks of their own.
    double at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0 : value[static_cast<size_t>(y) * width + x];
    }
    // The largest coverage within the radius of each point: the letters grown by it.
    Coverage grown(int radius) const
    {
        Coverage out{width, height, std::vector<double>(value.size(), 0.0)};
        for(int y = 0; y < height; ++y)
            for(int x = 0; x < width; ++x) {
                // The test on dx and dy adds radius to the squared radius to round the shape out:
                // radius 1 takes all nine points, radius 2 drops only the four corners (8 > 6),
                // and radius 0 leaves the letters unchanged.
                double best = 0;
                for(int dy = -radius; dy <= radius; ++dy)
                    for(int dx = -radius; dx <= radius; ++dx)
                        if(dx * dx + dy * dy <= radius * radius + radius)
                            best = std::max(best, at(x + dx, y + dy));
                out.value[static_cast<size_t>(y) * width + x] = best;
            }
        return out;
    }
};

} // namespace

TextPainter::TextPainter(const std::string& faceFile, int pixelSize) : m_freeType(std::make_unique<FreeType>())
{
    if(FT_Init_FreeType(&m_freeType->library) != 0)
        m_error = "FreeType could not start";
    else if(FT_New_Face(m_freeType->library, faceFile.c_str(), 0, &m_freeType->face) != 0 ||
            FT_Set_Pixel_Sizes(m_freeType->face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        m_error = "cannot read the face " + faceFile;
}

// Defined here because unique_ptr can only delete FreeType where the struct is complete; the
// header merely declares it.
TextPainter::~TextPainter() = default;

bool TextPainter::hasGlyph(char32_t character) const
{
    // FreeType gives index 0 for a character the face lacks.
    return m_error.empty() && FT_Get_Char_Index(m_freeType->face, character) != 0;
}

RgbaImage TextPainter::render(const std::u32string& text, const Rgba& color, int rim) const
{
    if(!m_error.empty())
        return RgbaImage(1, 1);
    const FT_Face face = m_freeType->face;
    // FreeType metrics are in 64ths of a pixel, so 832 becomes 13. The descender is negative, and
    // subtracting it adds the depth below the baseline.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    // A first pass only sums the advances, to size the grid before anything is drawn. Characters
    // that fail to load are skipped in both passes.
    int advance = 0;
    for(char32_t c : text)
        if(FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            advance += static_cast<int>(face->glyph->advance.x >> 6);
    // The rim reaches rim pixels out and the shadow two more, which leaves one pixel spare.
    const int pad = rim + 3;
    Coverage letters{advance + 2 * pad, lineHeight + 2 * pad, {}};
    letters.value.assign(static_cast<size_t>(letters.width) * letters.height, 0.0);
    int pen = pad;
    for(char32_t c : text) {
        if(FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        for(unsigned row = 0; row < slot->bitmap.rows; ++row)
            for(unsigned column = 0; column < slot->bitmap.width; ++column) {
                const int x = pen + slot->bitmap_left + static_cast<int>(column);
                // The baseline lies at pad + ascent, and bitmap_top is how far the glyph's top row
                // rises above it.
                const int y = pad + ascent - slot->bitmap_top + static_cast<int>(row);
                // Parts of a glyph that overhang the measured area are cut off instead of written
                // outside the grid.
                if(x >= 0 && y >= 0 && x < letters.width && y < letters.height)
                    letters.value[static_cast<size_t>(y) * letters.width + x] =
                        slot->bitmap.buffer[static_cast<long>(row) * slot->bitmap.pitch + column] / 255.0;
            }
        pen += static_cast<int>(slot->advance.x >> 6);
    }
    const Coverage outline = letters.grown(rim);
    RgbaImage image(letters.width, letters.height);
    for(int y = 0; y < image.height(); ++y)
        for(int x = 0; x < image.width(); ++x) {
            // Order matters: the shadow goes down first, then the rim, then the letters over both.
            // Reading the outline at x - 2, y - 2 moves the shadow two pixels right and down.
            image.blend(x, y, Rgba{0, 0, 0, 110}, outline.at(x - 2, y - 2));
            image.blend(x, y, Rgba{14, 12, 18, 255}, outline.at(x, y));
            // Runs from 1.35 in the top row to almost 0.85 at the bottom; halfway down it is 1.10.
            const double lift = 1.35 - 0.5 * y / image.height();
            image.blend(x, y, shade(color, lift), letters.at(x, y));
        }
    return image;
}

} // namespace sampleart
