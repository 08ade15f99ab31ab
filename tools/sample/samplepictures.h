#pragma once

#include <string>
#include <vector>

#include <tools/sample/rgbaimage.h>

// The sample's interface pictures, painted by code and committed in sample/; make_sample_pictures
// writes them again when they change.
namespace samplepictures {

struct Picture
{
    std::string path; // within the work directory
    sampleart::RgbaImage image;
};

// Writes the pictures under the work directory as PNG files; false, with the reason in error,
// when one cannot be written.
bool write(const std::string& directory, const std::vector<Picture>& pictures, std::string& error);

} // namespace samplepictures
