#pragma once

#include <string>
#include <vector>

#include <tools/sample/fontrenderer.h>

// The bitmap fonts of the sample work directory, rendered from the DejaVu faces of the system's
// font folder: the names the client's own texts ask for, each written as "<name>.qzfont" beside
// its glyph sheet "<name>.png". The sample's fonts module imports them all.
namespace samplefonts {

// Where the Debian package fonts-dejavu-core puts its faces.
constexpr const char* kFaceDirectory = "/usr/share/fonts/truetype/dejavu";

// The rounded font draws names, speech and animated texts over the map (outlined); the
// antialiased one is the default for widgets; the bold one titles; the terminus one is
// monospace for a console.
std::vector<sampleart::FontDesign> fonts(const std::string& faceDirectory = kFaceDirectory);

// Writes every font into the directory; false, with the reason in error, when a face cannot be
// read or a file cannot be written.
bool write(const std::string& directory, std::string& error, const std::string& faceDirectory = kFaceDirectory);

} // namespace samplefonts
