#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace launcher::bench {

// A new empty folder under the system's temporary folder, its name starting with prefix.
inline std::filesystem::path freshFolder(const std::string& prefix)
{
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for(int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder = base / (prefix + "-" + std::to_string(random()));
        std::error_code error;
        if(std::filesystem::create_directory(folder, error))
            return folder;
    }
    throw std::runtime_error("no temporary folder could be made under " + base.string());
}

} // namespace launcher::bench
