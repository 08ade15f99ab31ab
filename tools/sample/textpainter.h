#pragma once

#include <memory>
#include <string>

#include <tools/sample/rgbaimage.h>

// Renders lines of text from a scalable face into pictures: the letters in a colour that
// lightens towards their tops, in a dark rim, over a soft shadow.
namespace sampleart {

class TextPainter
{
public:
    TextPainter(const std::string& faceFile, int pixelSize);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Empty when the face could be read.
    const std::string& error() const { return m_error; }
    bool hasGlyph(char32_t character) const;
    // The text with `rim` pixels of outline and room for its shadow around it.
    RgbaImage render(const std::u32string& text, const Rgba& color, int rim) const;

private:
    struct FreeType;
    std::unique_ptr<FreeType> m_freeType;
    std::string m_error;
};

} // namespace sampleart
