/*
 * Changes an environment variable for the object's lifetime, then restores or removes it.
 */
#include <tests/support/scopedenv.h>

#include <cstdlib>

namespace test {

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    // Copied first, since setEnv may invalidate getenv's pointer.
    if(const char* old = std::getenv(name))
        m_old = old;
    setEnv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    setEnv(m_name.c_str(), m_old ? m_old->c_str() : nullptr);
}

} // namespace test
