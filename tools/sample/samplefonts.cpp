/*
 * Renders each font design and writes its glyph sheet and description side by side. The first
 * failure ends the run with a reason in error, and fonts written before it stay in the directory.
 */
#include <tools/sample/samplefonts.h>

#include <filesystem>
#include <fstream>

namespace samplefonts {

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

std::vector<sampleart::FontDesign> fonts(const std::string& faceDirectory)
{
    using sampleart::GlyphStyle;
    const std::string dir = faceDirectory + "/";
    return {
        {"verdana-11px-rounded", dir + "DejaVuSans-Bold.ttf", 10, GlyphStyle::Outlined, false, false},
        {"verdana-11px-antialised", dir + "DejaVuSans.ttf", 11, GlyphStyle::Plain, false, true},
        {"sans-bold-16px", dir + "DejaVuSans-Bold.ttf", 16, GlyphStyle::Shadowed, false, false},
        {"terminus-14px-bold", dir + "DejaVuSansMono-Bold.ttf", 13, GlyphStyle::Plain, true, false},
    };
}

bool write(const std::string& directory, std::string& error, const std::string& faceDirectory)
{
    const std::filesystem::path dir(directory);
    std::error_code ignored;
    // This overload reports through the error code instead of throwing. The code is not looked at,
    // because a directory that could not be made shows up as a failed file write below.
    std::filesystem::create_directories(dir, ignored);
    for(const sampleart::FontDesign& design : fonts(faceDirectory)) {
        // A failed render leaves its reason in error, so nothing is added to it here.
        const std::optional<sampleart::RenderedFont> font = sampleart::renderFont(design, design.name, error);
        if(!font)
            return false;
        // The sheet goes first; if it fails, the description is not tried.
        if(!writeFile(dir / (design.name + ".png"), font->sheet) ||
           !writeFile(dir / (design.name + ".qzfont"), font->description)) {
            error = "cannot write " + design.name + " into " + directory;
            return false;
        }
    }
    return true;
}

} // namespace samplefonts
