/*
 * Makes directories with random names and reads and writes files below them. The constructor
 * claims the directory on disk and throws if it can't; the destructor removes the whole tree. The
 * other methods join their argument to that directory, so it has to be relative: an absolute path
 * would replace the directory in the join.
 */
#include <tests/support/tempdir.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test {

namespace {

std::filesystem::path makeUnique(const std::filesystem::path& parent)
{
    // A random name that nobody else has made yet; creating it is the check.
    static std::mt19937_64 random(std::random_device{}());
    // All callers in the process draw from one generator, and each draw changes its state, so they
    // take turns.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    for(int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        // The mask keeps 48 bits, which is 12 hex digits: with the 8 characters of the prefix and
        // the end mark the name takes 21 of the 32 bytes.
        std::snprintf(name, sizeof(name), "zx-test-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        std::error_code error;
        const std::filesystem::path path = parent / name;
        if(std::filesystem::create_directory(path, error))
            return path;
        // A directory that already has the name gives false without an error, and another name is
        // drawn. A real error, such as a missing parent, would only repeat.
        if(error)
            break;
    }
    throw std::runtime_error("unable to make a temporary directory under " + parent.string());
}

} // namespace

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) : m_path(makeUnique(parent)) {}

TempDir::~TempDir()
{
    // With an error code a failed removal does not throw, which in a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& relative) const
{
    return (m_path / relative).string();
}

std::string TempDir::dir() const
{
    return m_path.string() + "/";
}

std::string TempDir::write(const std::string& relative, const std::string& content) const
{
    std::filesystem::path target = m_path / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if(!out)
        throw std::runtime_error("unable to write " + target.string());
    return target.string();
}

std::string TempDir::makeDir(const std::string& relative) const
{
    std::filesystem::path target = m_path / relative;
    std::filesystem::create_directories(target);
    return target.string();
}

std::string TempDir::read(const std::string& relative) const
{
    std::ifstream in(m_path / relative, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace test
