/*
 * Implements the byte-wise text helpers: case, trimming, prefix and suffix tests, hex numbers,
 * paths, splitting and replacing. The string forms of the case functions and ucwords go through
 * the single-char ones, so they share one Latin-1 mapping. Path resolution builds on the prefix
 * and suffix tests. No function here keeps state between calls.
 */
#include <framework/stdext/string.h>

#include <ctime>
#include <sstream>

#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/stdext/time.h>

namespace stdext {

std::string date_to_string()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    local_time(now, local);
    char date[32];
    const std::size_t length = std::strftime(date, sizeof(date), "%b %d %Y %H:%M:%S", &local);
    return std::string(date, length);
}

char tolower(char c)
{
    // Plain char may be signed, which would make bytes from 0x80 up negative and fail the range
    // tests.
    const auto b = static_cast<unsigned char>(c);
    if((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF))
        return static_cast<char>(b + 0x20);
    return c;
}

char toupper(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if((b >= 0x61 && b <= 0x7A) || b >= 0xE0)
        return static_cast<char>(b - 0x20);
    return c;
}

void tolower(std::string& str)
{
    for(char& c : str)
        c = tolower(c);
}

void toupper(std::string& str)
{
    for(char& c : str)
        c = toupper(c);
}

namespace {
// The classic locale's space characters.
bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
}

void trim(std::string& str)
{
    std::size_t begin = 0;
    while(begin < str.size() && is_space(str[begin]))
        ++begin;
    // Stopping at begin keeps an all-space text from underflowing. For "  a " begin is 2 and end
    // 3, leaving "a".
    std::size_t end = str.size();
    while(end > begin && is_space(str[end - 1]))
        --end;
    str = str.substr(begin, end - begin);
}

void ucwords(std::string& str)
{
    for(std::size_t i = 0; i < str.size(); ++i) {
        if(i == 0 || str[i - 1] == ' ')
            str[i] = toupper(str[i]);
    }
}

bool starts_with(const std::string& str, const std::string& test)
{
    return test.size() <= str.size() && str.compare(0, test.size(), test) == 0;
}

bool ends_with(const std::string& str, const std::string& test)
{
    // The size test comes first because the unsigned subtraction would wrap for a longer test
    // string.
    return test.size() <= str.size() && str.compare(str.size() - test.size(), test.size(), test) == 0;
}

std::string dec_to_hex(uint64 num)
{
    std::ostringstream out;
    out << std::hex << num;
    return out.str();
}

uint64 hex_to_dec(const std::string& str)
{
    std::istringstream in(str);
    uint64 num = 0;
    // A number too large for 64 bits also fails the read and gives 0. Reading stops at the first
    // non-hex character, so "1fz" gives 31.
    if(!(in >> std::hex >> num))
        return 0;
    return num;
}

std::string resolve_path(const std::string& filePath, std::string sourcePath)
{
    if(starts_with(filePath, "/"))
        return filePath;
    // Cuts a source file's name but keeps its slash: "/a/b.txt" becomes "/a/", and "c.txt" then
    // resolves to "/a/c.txt".
    if(!ends_with(sourcePath, "/")) {
        const std::size_t slash = sourcePath.rfind('/');
        if(slash == std::string::npos)
            throw_exception(format("invalid source path '%s', for file '%s'", sourcePath, filePath));
        sourcePath.resize(slash + 1);
    }
    return sourcePath + filePath;
}

std::vector<std::string> split(const std::string& str, const std::string& separators)
{
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    while(true) {
        const std::size_t end = str.find_first_of(separators, begin);
        // The rest after the last separator is always a piece, so "a,,b" cut at "," gives "a", "",
        // "b", and an empty text gives one empty piece.
        if(end == std::string::npos) {
            pieces.push_back(str.substr(begin));
            return pieces;
        }
        pieces.push_back(str.substr(begin, end - begin));
        begin = end + 1;
    }
}

void replace_all(std::string& str, const std::string& search, const std::string& replacement)
{
    // An empty search would match at every position and the loop might never end.
    if(str.empty() || search.empty())
        return;
    std::size_t pos = 0;
    while((pos = str.find(search, pos)) != std::string::npos) {
        str.replace(pos, search.size(), replacement);
        // Stepping over the inserted text lets "a" become "aa" without matching its own output
        // forever.
        pos += replacement.size();
    }
}

} // namespace stdext
