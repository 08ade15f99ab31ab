#pragma once

#include <launcher/error.h>
#include <launcher/platform/filehandle.h>

#include <string>
#include <vector>

// Every access to the files of the installation, confined to its root on every system.
namespace launcher::platform {

// A directory handle on the installation root. Every relative name is resolved beneath it:
// ".." and links that would leave the root fail, and a folder swapped during an open cannot lead
// out. On Windows no reparse point is passed at all, and every handle is judged by where it is.
class RootDir
{
public:
    RootDir() = default;
    RootDir(RootDir&& other) noexcept;
    RootDir& operator=(RootDir&& other) noexcept;
    RootDir(const RootDir&) = delete;
    RootDir& operator=(const RootDir&) = delete;
    ~RootDir();

    static Expected<RootDir> open(const std::string& path);

    bool isOpen() const { return m_handle != s_noHandle; }
    const std::string& path() const { return m_path; }
    void close();

    // Opens for reading; a link as the last element is followed only where it stays beneath the
    // root, and on Windows never.
    Expected<FileHandle> openRead(const std::string& name) const;
    // Opens for reading, refusing a link as the last element.
    Expected<FileHandle> openReadNoFollow(const std::string& name) const;
    // Creates write-only, failing when the name exists (a link included).
    Expected<FileHandle> createExclusive(const std::string& name, unsigned mode) const;
    // Status of the name itself, not of what a link points to.
    Expected<FileStatus> statNoFollow(const std::string& name) const;
    Status rename(const std::string& from, const std::string& to) const;
    Status remove(const std::string& name) const;
    Status makeDirectory(const std::string& name, unsigned mode) const;
    Expected<std::vector<std::string>> list(const std::string& name) const;
    // Removes name and everything below it. Each folder is opened relative to the one above it
    // and never through a link; a link is removed as a link. However deep the tree, only a few
    // handles are open at a time. A folder moved away during the walk ends it with an error,
    // before anything in the folder's new place is touched.
    Status removeTree(const std::string& name) const;

private:
    NativeHandle m_handle = s_noHandle;
    std::string m_path;
};

} // namespace launcher::platform
