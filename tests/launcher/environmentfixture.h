#pragma once

#include <tests/support/scopedenv.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace launcher::test {

inline unsigned long processId()
{
    return static_cast<unsigned long>(::getpid());
}

// The environment of one test (for the programs it starts too), put back afterwards.
class Environment
{
public:
    void set(const char* name, const std::string& value)
    {
        m_changes.push_back(std::make_unique<::test::ScopedEnv>(name, value.c_str()));
    }
    void unset(const char* name) { m_changes.push_back(std::make_unique<::test::ScopedEnv>(name, nullptr)); }
    // The last change is undone first, so that a name changed twice gets its first value back.
    ~Environment()
    {
        while(!m_changes.empty())
            m_changes.pop_back();
    }

private:
    std::vector<std::unique_ptr<::test::ScopedEnv>> m_changes;
};

} // namespace launcher::test
