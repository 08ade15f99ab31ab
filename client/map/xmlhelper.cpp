#include <client/map/xmlhelper.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include <framework/stdext/cast.h>

namespace xml {

namespace {

// The position just past the next `what` from `pos`, or the end of the text.
size_t skipPast(const std::string& text, size_t pos, const char* what)
{
    const size_t found = text.find(what, pos);
    return found == std::string::npos ? text.size() : found + std::strlen(what);
}

// The position just past the '>' ending a tag that starts at `pos`, honouring quoted
// attribute values; `selfClosing` tells whether it ended with "/>".
size_t skipTag(const std::string& text, size_t pos, bool& selfClosing)
{
    char quote = 0;
    for(size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if(quote) {
            if(c == quote)
                quote = 0;
        } else if(c == '"' || c == '\'') {
            quote = c;
        } else if(c == '>') {
            selfClosing = i > pos && text[i - 1] == '/';
            return i + 1;
        }
    }
    selfClosing = false;
    return text.size();
}

bool readInteger(const char* text, long long& value)
{
    if(!text)
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && errno == 0;
}

bool inIntRange(long long value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

bool nestsDeeperThan(const std::string& text, int depth)
{
    int open = 0;
    size_t pos = 0;
    while((pos = text.find('<', pos)) != std::string::npos) {
        if(text.compare(pos, 4, "<!--") == 0) {
            pos = skipPast(text, pos + 4, "-->");
        } else if(text.compare(pos, 9, "<![CDATA[") == 0) {
            pos = skipPast(text, pos + 9, "]]>");
        } else if(text.compare(pos, 2, "</") == 0) {
            if(open > 0)
                --open;
            pos = skipPast(text, pos, ">");
        } else if(text.compare(pos, 2, "<?") == 0 || text.compare(pos, 2, "<!") == 0) {
            pos = skipPast(text, pos, ">");
        } else {
            bool selfClosing = false;
            pos = skipTag(text, pos + 1, selfClosing);
            if(!selfClosing && ++open > depth)
                return true;
        }
    }
    return false;
}

bool parse(TiXmlDocument& document, const std::string& text, std::string& error)
{
    if(nestsDeeperThan(text, kMaxDepth)) {
        error = "elements nest deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    document.Parse(text.c_str());
    if(document.Error()) {
        error = document.ErrorDesc();
        return false;
    }
    return true;
}

std::string textAttribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? value : std::string();
}

int intAttribute(const TiXmlElement* element, const char* name, int fallback)
{
    long long value = 0;
    if(!readInteger(element->Attribute(name), value))
        return fallback;
    return inIntRange(value) ? static_cast<int>(value) : fallback;
}

int decimalAttribute(const TiXmlElement* element, const char* name, int fallback)
{
    const char* text = element->Attribute(name);
    long long value = 0;
    if(!text || !stdext::try_string_cast(std::string(text), value))
        return fallback;
    return inIntRange(value) ? static_cast<int>(value) : fallback;
}

uint32 unsignedAttribute(const TiXmlElement* element, const char* name)
{
    long long value = 0;
    if(!readInteger(element->Attribute(name), value) || value < 0 || value > std::numeric_limits<uint32>::max())
        return 0;
    return static_cast<uint32>(value);
}

void writeIntAttribute(TiXmlElement* element, const std::string& name, long long value)
{
    element->SetAttribute(name, std::to_string(value));
}

std::string dataPath(const std::string& name)
{
    const std::string relative = name.empty() || name[0] != '/' ? name : name.substr(1);
    // On Windows a backslash separates too and a colon names a stream: a name from a data file
    // must mean the same file on every system, so neither is allowed anywhere.
    if(relative.empty() || relative.find_first_of("\\:") != std::string::npos)
        return std::string();
    size_t start = 0;
    while(start <= relative.size()) {
        size_t end = relative.find('/', start);
        if(end == std::string::npos)
            end = relative.size();
        if(relative.compare(start, end - start, "..") == 0 && end - start == 2)
            return std::string();
        start = end + 1;
    }
    return "data/" + relative;
}

bool save(const TiXmlDocument& document, const std::string& path, std::string& error)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    const std::string text = printer.Str();
    const std::string temporary = path + ".tmp";

    FILE* file = std::fopen(temporary.c_str(), "wb");
    if(!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if(!written || !closed) {
        error = std::strerror(written ? errno : writeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    // The standard library's rename replaces the old file on every system (the C library's does
    // not on Windows).
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if(renamed) {
        error = renamed.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace xml
