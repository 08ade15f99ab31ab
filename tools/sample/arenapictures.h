#pragma once

#include <string>
#include <vector>

#include <tools/sample/samplefonts.h>
#include <tools/sample/samplepictures.h>

// The pictures the arena draws in the sample work directory, painted by code: its panels,
// buttons, bars and rules, the icons of its status lines, power-ups and abilities, and the
// titles of its countdown and results, lettered from the DejaVu faces.
namespace arenapictures {

using Picture = samplepictures::Picture;

// Empty, with the reason in error, when a face cannot be read.
std::vector<Picture> pictures(std::string& error, const std::string& faceDirectory = samplefonts::kFaceDirectory);

// Writes every picture under the work directory; false, with the reason in error, when a face
// cannot be read or a file cannot be written.
bool write(const std::string& directory, std::string& error,
           const std::string& faceDirectory = samplefonts::kFaceDirectory);

} // namespace arenapictures
