#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace launcher::test {

// The process's environment, for the programs it starts too.
inline void setVariable(const char* name, const std::string& value)
{
#ifdef _WIN32
    ::_putenv_s(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

inline void unsetVariable(const char* name)
{
#ifdef _WIN32
    // An empty value removes the variable.
    ::_putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

inline unsigned long processId()
{
#ifdef _WIN32
    return static_cast<unsigned long>(::_getpid());
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

// The environment of one test, put back afterwards.
class Environment
{
public:
    void set(const char* name, const std::string& value)
    {
        remember(name);
        setVariable(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        unsetVariable(name);
    }
    ~Environment()
    {
        for(const auto& [name, value] : m_saved)
            value ? setVariable(name.c_str(), *value) : unsetVariable(name.c_str());
    }

private:
    void remember(const char* name)
    {
        if(m_saved.count(name) == 0) {
            const char* value = std::getenv(name);
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace launcher::test
