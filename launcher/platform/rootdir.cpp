/*
 * Passes a root's handle between owners, leaving s_noHandle behind so that one object closes it.
 */
#include <launcher/platform/rootdir.h>

namespace launcher::platform {

RootDir::RootDir(RootDir&& other) noexcept : m_handle(other.m_handle), m_path(std::move(other.m_path))
{
    other.m_handle = s_noHandle;
}

RootDir& RootDir::operator=(RootDir&& other) noexcept
{
    if(this != &other) {
        // The handle held so far would leak if it were overwritten unclosed.
        close();
        m_handle = other.m_handle;
        m_path = std::move(other.m_path);
        other.m_handle = s_noHandle;
    }
    return *this;
}

RootDir::~RootDir()
{
    close();
}

} // namespace launcher::platform
