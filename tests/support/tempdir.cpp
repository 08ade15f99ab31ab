#include <tests/support/tempdir.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test {

namespace {

std::filesystem::path makeUnique(const std::filesystem::path& parent)
{
    std::string pattern = (parent / "zx-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if(!mkdtemp(buffer.data()))
        throw std::runtime_error("unable to make a temporary directory under " + parent.string());
    return std::filesystem::path(buffer.data());
}

} // namespace

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) : m_path(makeUnique(parent)) {}

TempDir::~TempDir()
{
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

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &m_previousAction);
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    if(setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("unable to limit the file size");
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_previous);
    sigaction(SIGXFSZ, &m_previousAction, nullptr);
}

} // namespace test
