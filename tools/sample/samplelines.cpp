/*
 * Parses decoded client lines, answering malformed input with an empty optional or -1. The opcode
 * and position readers both go through number(), so its strictness holds for them too: digits
 * only, with no sign, blank or trailing character.
 */
#include <tools/sample/samplelines.h>

#include <charconv>
#include <sstream>

namespace samplelines {

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> result;
    for(std::string word; in >> word;)
        result.push_back(word);
    return result;
}

std::optional<uint32_t> number(const std::string& word)
{
    uint32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, value);
    // from_chars stops at the first non-digit, so "12x" parses as 12 and only the end check turns
    // it away; 4294967296 fails with a range error.
    if(word.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

int opcode(const std::string& line)
{
    const std::string first = line.substr(0, line.find(' '));
    const std::optional<uint32_t> value = number(first);
    // An opcode is one byte, so "300 login" gives -1.
    return value && *value < 256 ? static_cast<int>(*value) : -1;
}

std::optional<fgs::WorldPosition> position(const std::string& word)
{
    const size_t first = word.find(',');
    const size_t second = first == std::string::npos ? first : word.find(',', first + 1);
    if(second == std::string::npos)
        return std::nullopt;
    const auto x = number(word.substr(0, first));
    const auto y = number(word.substr(first + 1, second - first - 1));
    // The last part runs to the end of the word, so "1,2,3,4" fails because "3,4" is no number.
    const auto z = number(word.substr(second + 1));
    if(!x || !y || !z)
        return std::nullopt;
    return fgs::WorldPosition{static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*z)};
}

std::optional<std::string> quoted(const std::string& line, size_t from)
{
    // Two characters are needed so that one lone quote can't count as both the opening and the
    // closing one; `""` gives an empty text.
    if(from + 2 > line.size() || line[from] != '"' || line.back() != '"')
        return std::nullopt;
    return line.substr(from + 1, line.size() - from - 2);
}

std::string printable(const std::string& text)
{
    std::string result = text;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be replaced
    // as well.
    for(char& c : result)
        if(static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return result;
}

} // namespace samplelines
