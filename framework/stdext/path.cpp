/*
 * Converts paths to and from UTF-8 by going through char8_t strings, which std::filesystem reads
 * and writes as UTF-8 on every system.
 */
#include <framework/stdext/path.h>

namespace stdext {

namespace {

std::string fromU8(const std::u8string& text)
{
    // Copies each code unit unchanged; the two string types do not convert implicitly.
    return std::string(text.begin(), text.end());
}

} // namespace

std::filesystem::path utf8_to_path(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_to_utf8(const std::filesystem::path& path)
{
    return fromU8(path.u8string());
}

std::string path_to_generic_utf8(const std::filesystem::path& path)
{
    return fromU8(path.generic_u8string());
}

} // namespace stdext
