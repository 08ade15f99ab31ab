#pragma once

// What the fuzz targets of file readers share: a private directory the resources read and write,
// and a quiet standard output (the logger writes every refused input there).
#include <framework/core/resourcemanager.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace fuzz {

// Makes a fresh directory under /tmp named after the target and mounts it as the resources'
// write directory and search path; a target that cannot have one stops at once. The directory
// and what the target wrote into it are removed when the process exits; an exit handler the
// target registers after this call runs before the removal.
inline void mountWorkDirectory(const std::string& name)
{
    static std::string pattern;
    pattern = "/tmp/" + name + "_XXXXXX";
    if(!mkdtemp(pattern.data()))
        std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    });
    g_resources.init(nullptr);
    if(!g_resources.setWriteDir(pattern) || !g_resources.addSearchPath(pattern))
        std::abort();
}

// Mounts the target's work directory and runs its own set-up before its first input only; a
// fuzz binary holds one target, so one flag serves.
inline void setUpOnce(const char* name, void (*setUp)() = nullptr)
{
    static bool done = false;
    if(done)
        return;
    done = true;
    mountWorkDirectory(name);
    if(setUp)
        setUp();
}

// Writes a file of the work directory. A target whose files cannot be written tests nothing
// but "cannot open", so it stops at once.
inline void writeFile(const std::string& name, const std::string& bytes)
{
    if(!g_resources.writeFileContents(name, bytes))
        std::abort();
}

inline void writeFile(const std::string& name, const uint8_t* data, std::size_t size)
{
    if(!g_resources.writeFileBytes(name, data, size))
        std::abort();
}

// Makes a folder of the work directory, for targets whose inputs name files in one.
inline void makeFolder(const std::string& name)
{
    if(!g_resources.makeDir(name))
        std::abort();
}

// Sends standard output nowhere while it lives.
class QuietStdout
{
public:
    QuietStdout() : m_previous(std::cout.rdbuf(m_discard.rdbuf())) {}
    ~QuietStdout() { std::cout.rdbuf(m_previous); }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    std::stringstream m_discard;
    std::streambuf* m_previous;
};

} // namespace fuzz
