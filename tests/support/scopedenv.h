#pragma once

#include <optional>
#include <string>

namespace test {

// Sets an environment variable (or removes it, for a null value) while the object lives, then
// restores what was there. Seen by std::getenv and by the system's own calls alike.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Sets or, for a null value, removes an environment variable for the rest of the process.
void setEnv(const char* name, const char* value);

} // namespace test
