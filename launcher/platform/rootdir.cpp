#include <launcher/platform/rootdir.h>

namespace launcher::platform {

RootDir::RootDir(RootDir&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

RootDir& RootDir::operator=(RootDir&& other) noexcept
{
    if(this != &other) {
        close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

RootDir::~RootDir()
{
    close();
}

} // namespace launcher::platform
