#pragma once

#include <launcher/error.h>
#include <launcher/platform/nativehandle.h>

#include <cstddef>
#include <cstdint>
#include <string>

// An open file and what the system tells of it, the same on every system: reads, writes, a flush
// to the disk and the status of the file the handle holds, whatever path reached it.
namespace launcher::platform {

struct FileStatus
{
    bool isDirectory = false;
    bool isRegular = false;
    bool isSymlink = false;
    // A link or mount-like redirection that the installation must not pass through.
    bool isReparse = false;
    int64_t size = 0;
    // Together they name the file itself, whatever path reached it.
    uint64_t device = 0;
    uint64_t inode = 0;
    // Names the file has; a file with more than one may also be reached from outside the root.
    uint64_t links = 1;
    // Last modification, in nanoseconds since the Unix epoch.
    int64_t modifiedNanos = 0;
};

// An open file; closed when it goes out of scope unless close() was called.
class FileHandle
{
public:
    FileHandle() = default;
    explicit FileHandle(NativeHandle handle, std::string name) : m_handle(handle), m_name(std::move(name)) {}
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool isOpen() const { return m_handle != s_noHandle; }
    // The system's descriptor or handle, for the platform layer.
    NativeHandle nativeHandle() const { return m_handle; }
    Expected<FileStatus> status() const;
    // Reads up to size bytes; 0 means the end of the file.
    Expected<size_t> read(char* data, size_t size);
    // Reads until the end of the file or until limit bytes have arrived.
    Expected<std::string> readUpTo(size_t limit);
    // Writes all bytes or fails.
    Status write(const char* data, size_t size);
    // Flushes the file's data to the disk.
    Status sync();
    // Changes the permission bits of the open file; where the system has no such bits (Windows),
    // a mode private to the user gives the user alone access and any other changes nothing.
    Status setMode(unsigned mode);
    Status close();

private:
    NativeHandle m_handle = s_noHandle;
    std::string m_name;
};

} // namespace launcher::platform
