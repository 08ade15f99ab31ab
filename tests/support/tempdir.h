#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace test {

/// A fresh directory that is removed with everything in it when the object goes away.
/// Made under the system's temporary directory unless a parent is given.
class TempDir
{
public:
    TempDir();
    explicit TempDir(const std::filesystem::path& parent);
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    /// The operating-system path of an entry, as text.
    std::string file(const std::string& relative) const;
    /// The directory's path as text with a trailing "/", the form mount points are given in.
    std::string dir() const;

    /// Writes a file (making its parent directories); returns its path.
    std::string write(const std::string& relative, const std::string& content) const;
    /// Makes a directory and its parents; returns its path.
    std::string makeDir(const std::string& relative) const;
    /// The whole content of a file, or an empty text when it cannot be read.
    std::string read(const std::string& relative) const;

private:
    std::filesystem::path m_path;
};

/// Limits the size of files this process writes while the object lives, so that writes past
/// the limit come out short, as on a full disk (the signal such writes raise is ignored).
/// POSIX only: tests that use it start with ZX_POSIX_ONLY.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct Previous;
    std::unique_ptr<Previous> m_previous;
};

} // namespace test
