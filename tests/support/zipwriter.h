#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test {

/// Builds a ZIP archive whose entries are stored without compression: enough for the
/// virtual file system to mount it, and written here byte by byte so that tests need no
/// archiver. Entry names use "/" and name files only (directories follow from them).
class ZipWriter
{
public:
    void add(const std::string& name, const std::string& content);

    /// The whole archive.
    std::string bytes() const;
    /// Writes the archive to an operating-system path; throws std::runtime_error on failure.
    void save(const std::string& path) const;

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

/// CRC-32 as ZIP uses it (reflected polynomial 0xEDB88320).
unsigned int zipCrc32(const std::string& data);

} // namespace test
