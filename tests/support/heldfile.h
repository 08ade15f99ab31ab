#pragma once

#include <cstdint>
#include <filesystem>

namespace test {

// A file that this process holds open without sharing it, so that other opens of it fail until
// it is let go (here or at the end of the object). Only Windows opens files that way: on POSIX
// systems held() is false.
class HeldFile
{
public:
    explicit HeldFile(const std::filesystem::path& path);
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool held() const { return m_handle != -1; }
    void release();

private:
    // The system's handle, -1 when none is held.
    std::intptr_t m_handle = -1;
};

} // namespace test
