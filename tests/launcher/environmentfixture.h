#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace launcher::test {

// The environment of one test, put back afterwards.
class Environment
{
public:
    void set(const char* name, const std::string& value)
    {
        remember(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name)
    {
        remember(name);
        ::unsetenv(name);
    }
    ~Environment()
    {
        for(const auto& [name, value] : m_saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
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
