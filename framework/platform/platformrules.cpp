/*
 * Turns program names, arguments, web addresses and processor text into the forms the system
 * services use, working on strings alone. The functions keep no state between calls and need no
 * order. A program path passes through the separator rule and then the suffix rule, while a web
 * address is sorted by its beginning into kept, refused or completed.
 */
#include <framework/platform/platformrules.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace platformrules {

namespace {

constexpr size_t kMaxCpuNameBytes = 1024;

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    // std::equal is given no end for the text, so a shorter text must be turned away first.
    if(text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool isSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// "host:8080", "host:8080/path": what follows the colon is a port, so the text before it is a
// host name and not a scheme.
bool isPortAfter(const std::string& url, size_t colon)
{
    size_t end = colon + 1;
    while(end < url.size() && std::isdigit(static_cast<unsigned char>(url[end])))
        ++end;
    // At least one digit is needed: "host:" and "mailto:name" have no port, so what precedes their
    // colon counts as a scheme.
    if(end == colon + 1)
        return false;
    return end == url.size() || url[end] == '/' || url[end] == '?' || url[end] == '#';
}

// A scheme is a letter followed by letters, digits, "+", "-" or "." up to a ":".
bool hasScheme(const std::string& url)
{
    if(url.empty() || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    size_t pos = 1;
    while(pos < url.size() && isSchemeChar(url[pos]))
        ++pos;
    if(pos == url.size() || url[pos] != ':')
        return false;
    return !isPortAfter(url, pos);
}

} // namespace

std::string toSystemSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string toEngineSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The argument a\"b is written as "a\\\"b": one backslash waits before the quote, so 1 * 2 + 1 = 3
// are put out. An empty argument still gives a pair of quotes and so keeps its place.
std::string windowsCommandLine(const std::vector<std::string>& args)
{
    std::string line;
    for(const std::string& arg : args) {
        line += " \"";
        size_t backslashes = 0;
        for(char c : arg) {
            if(c == '\\') {
                // Backslashes are only counted here, since how many to write depends on the
                // character that follows.
                ++backslashes;
                continue;
            }
            // Backslashes count as escapes only before a quote: double them there, and escape
            // the quote itself.
            if(c == '"')
                line.append(backslashes * 2 + 1, '\\');
            else
                line.append(backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        // The closing quote must not be escaped by trailing backslashes.
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

std::string withExeSuffix(const std::string& program)
{
    // The size test keeps the unsigned subtraction from wrapping on names under four characters.
    // "tool.EXE" does not match and becomes "tool.EXE.exe".
    if(program.size() >= 4 && program.compare(program.size() - 4, 4, ".exe") == 0)
        return program;
    return program + ".exe";
}

std::string windowsProgramPath(const std::string& program)
{
    return withExeSuffix(toSystemSeparators(program));
}

std::optional<std::string> webAddressToOpen(const std::string& url)
{
    if(startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://"))
        return url;
    if(hasScheme(url))
        return std::nullopt;
    return "http://" + url;
}

std::string cpuNameFromCpuInfo(const std::string& cpuInfo)
{
    static const std::string key = "model name";
    std::istringstream lines(cpuInfo);
    std::string line;
    while(std::getline(lines, line)) {
        if(line.compare(0, key.size(), key) != 0)
            continue;
        // The search begins behind the key, so padding before the colon does not matter; a line
        // without a colon is passed over.
        size_t colon = line.find(':', key.size());
        if(colon == std::string::npos)
            continue;
        size_t start = colon + 1;
        if(start < line.size() && line[start] == ' ')
            ++start;
        // A start at the very end of the line is allowed and gives an empty name.
        std::string value = line.substr(start, kMaxCpuNameBytes);
        return value.substr(0, value.find('\0'));
    }
    return {};
}

} // namespace platformrules
