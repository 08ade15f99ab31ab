/*
 * Caps the size of files this process writes while the object lives, then puts back the earlier
 * limit and signal action.
 */
#include <tests/support/tempdir.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace test {

struct FileSizeLimit::Previous
{
    rlimit limit{};
    struct sigaction action = {};
};

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) : m_previous(std::make_unique<Previous>())
{
    // By default SIGXFSZ ends the process; ignored, the oversized write fails with an error
    // instead.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &m_previous->action);
    getrlimit(RLIMIT_FSIZE, &m_previous->limit);
    rlimit limit = m_previous->limit;
    // Only the soft limit changes, so it can be raised again.
    limit.rlim_cur = bytes;
    if(setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("unable to limit the file size");
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_previous->limit);
    sigaction(SIGXFSZ, &m_previous->action, nullptr);
}

} // namespace test
