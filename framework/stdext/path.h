#pragma once

#include <filesystem>
#include <string>

namespace stdext {

// Operating-system paths from and to the engine's UTF-8 texts, the same on every system (a
// plain std::string would be read in the Windows code page).
std::filesystem::path utf8_to_path(const std::string& utf8);
std::string path_to_utf8(const std::filesystem::path& path);
// With "/" between the parts.
std::string path_to_generic_utf8(const std::filesystem::path& path);

} // namespace stdext
