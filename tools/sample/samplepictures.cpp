/*
 * Writes each picture as a PNG in list order and stops at the first failure, leaving the files
 * already written in place.
 */
#include <tools/sample/samplepictures.h>

#include <filesystem>
#include <fstream>

namespace samplepictures {

bool write(const std::string& directory, const std::vector<Picture>& pictures, std::string& error)
{
    for(const Picture& picture : pictures) {
        const std::filesystem::path path = std::filesystem::path(directory) / picture.path;
        // The error is dropped because a missing directory makes the open below fail, and that is
        // reported with the path.
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::ofstream file(path, std::ios::binary);
        file << picture.image.png();
        if(!file) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

} // namespace samplepictures
