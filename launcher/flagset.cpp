/*
 * Turns an argument list into checked name and value pairs and reads them back by type. Flags are
 * declared first, since an undeclared name ends parsing; parse then resolves each name with find
 * and stores its value through assign. Values are kept as text, so the typed readers convert on
 * every call. A flag that was not given reads as its declared default.
 */
#include <launcher/flagset.h>
#include <launcher/patterns.h>

namespace launcher {

void FlagSet::add(std::string name, Kind kind, std::string defaultValue, std::string help)
{
    m_flags.push_back(Flag{std::move(name), kind, std::move(defaultValue), std::move(help)});
}

const FlagSet::Flag* FlagSet::find(const std::string& name) const
{
    for(const Flag& flag : m_flags)
        if(flag.name == name)
            return &flag;
    return nullptr;
}

// The text is checked here but stored as given. A repeated flag overwrites its earlier value, so
// -n=1 -n=2 leaves 2.
bool FlagSet::assign(const Flag& flag, const std::string& value)
{
    if(flag.kind == Kind::Boolean && value != "true" && value != "false") {
        m_error = "invalid boolean value \"" + value + "\" for flag -" + flag.name;
        return false;
    }
    if(flag.kind == Kind::Integer && !parseDecimal(value)) {
        m_error = "invalid value \"" + value + "\" for flag -" + flag.name;
        return false;
    }
    m_values[flag.name] = value;
    return true;
}

FlagSet::Outcome FlagSet::parse(const std::vector<std::string>& arguments)
{
    for(size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if(argument == "--")
            break;
        // "dir" counts 0 dashes, "-dir" 1 and "--dir" 2. A third dash stays at the front of the
        // body and is refused below, as is a lone "-" with its empty body.
        size_t dashes = argument.compare(0, 2, "--") == 0 ? 2 : (argument.compare(0, 1, "-") == 0 ? 1 : 0);
        std::string body = argument.substr(dashes);
        if(dashes == 0 || body.empty() || body.front() == '-' || body.front() == '=') {
            m_error = dashes == 0 ? "unexpected argument \"" + argument + "\"" : "bad flag syntax: " + argument;
            return Outcome::Rejected;
        }
        // Only the first "=" splits: -a=b=c gives the name a and the value b=c.
        size_t equals = body.find('=');
        std::string name = body.substr(0, equals);
        // Tested before the lookup, so help needs no declaration. Flags to its left have already
        // been stored.
        if(name == "h" || name == "help")
            return Outcome::Help;
        const Flag* flag = find(name);
        if(!flag) {
            m_error = "flag provided but not defined: -" + name;
            return Outcome::Rejected;
        }
        std::string value;
        if(equals != std::string::npos) {
            value = body.substr(equals + 1);
        } else if(flag->kind == Kind::Boolean) {
            // The next argument is not consumed, so in "-v false" the word "false" is rejected as
            // unexpected.
            value = "true";
        } else if(i + 1 < arguments.size()) {
            // Taken as it stands, even with a leading dash; the increment keeps it from being
            // parsed as a flag.
            value = arguments[++i];
        } else {
            m_error = "flag needs an argument: -" + name;
            return Outcome::Rejected;
        }
        if(!assign(*flag, value))
            return Outcome::Rejected;
    }
    return Outcome::Parsed;
}

std::string FlagSet::text(const std::string& name) const
{
    auto found = m_values.find(name);
    if(found != m_values.end())
        return found->second;
    const Flag* flag = find(name);
    return flag ? flag->defaultValue : std::string();
}

bool FlagSet::boolean(const std::string& name) const
{
    return text(name) == "true";
}

int64_t FlagSet::integer(const std::string& name) const
{
    return parseDecimal(text(name)).value_or(0);
}

std::string FlagSet::usage(const std::string& program) const
{
    std::string out = "Usage of " + program + ":\n";
    for(const Flag& flag : m_flags) {
        out += "  -" + flag.name;
        if(flag.kind == Kind::Integer)
            out += " int";
        else if(flag.kind == Kind::Text)
            out += " string";
        out += "\n    \t" + flag.help;
        // Text defaults are not shown, nor is an integer default of 0.
        if(flag.kind == Kind::Integer && flag.defaultValue != "0")
            out += " (default " + flag.defaultValue + ")";
        out += "\n";
    }
    return out;
}

} // namespace launcher
