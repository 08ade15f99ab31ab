#pragma once

#include <launcher/error.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace launcher {

// Command-line flags: one or two leading dashes; a value after "=" or as the next argument;
// boolean flags take no value (or "=true" / "=false"). "--" ends the flags.
class FlagSet
{
public:
    enum class Kind { Integer, Text, Boolean };

    void add(std::string name, Kind kind, std::string defaultValue, std::string help);

    enum class Outcome { Parsed, Help, Rejected };
    // On Rejected, error() tells why.
    Outcome parse(const std::vector<std::string>& arguments);
    const std::string& error() const { return m_error; }

    std::string text(const std::string& name) const;
    bool boolean(const std::string& name) const;
    int64_t integer(const std::string& name) const;

    // Each flag with its help text, in the order they were added.
    std::string usage(const std::string& program) const;

private:
    struct Flag
    {
        std::string name;
        Kind kind;
        std::string defaultValue;
        std::string help;
    };
    const Flag* find(const std::string& name) const;
    bool assign(const Flag& flag, const std::string& value);

    std::vector<Flag> m_flags;
    std::map<std::string, std::string> m_values;
    std::string m_error;
};

} // namespace launcher
