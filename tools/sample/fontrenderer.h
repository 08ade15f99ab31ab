#pragma once

#include <optional>
#include <string>

// Renders a bitmap font for the engine from a scalable font file: a glyph sheet of 16 columns
// holding the codes 32 to 255 (Latin-1, with the Windows-1252 letters at 128 to 159) and its
// font description.
namespace sampleart {

enum class GlyphStyle {
    Plain,
    Outlined, // a dark rim all round, readable over any ground
    Shadowed, // a dark copy one pixel down and right
};

struct FontDesign
{
    std::string name;
    std::string faceFile;
    int pixelSize = 11;
    GlyphStyle style = GlyphStyle::Plain;
    // Every glyph as wide as the face's advance, for a console.
    bool monospace = false;
    bool isDefault = false;
};

struct RenderedFont
{
    std::string description; // the .qzfont text
    std::string sheet;       // the PNG
};

// Empty, with the reason in error, when the face cannot be read.
std::optional<RenderedFont> renderFont(const FontDesign& design, const std::string& sheetFile, std::string& error);

} // namespace sampleart
