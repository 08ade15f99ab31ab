#include <tests/support/tempdir.h>

#include <stdexcept>

namespace test {

// Windows has no limit of the file size per process.
struct FileSizeLimit::Previous
{};

FileSizeLimit::FileSizeLimit(std::uint64_t)
{
    throw std::runtime_error("file size limits exist only on POSIX systems");
}

FileSizeLimit::~FileSizeLimit() = default;

} // namespace test
