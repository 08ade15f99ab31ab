/*
 * Wraps TinyXML for loading and saving data files. Text is measured before it is parsed, with one
 * detected encoding used for both steps so that they split it alike. Numeric attributes are read
 * as 64-bit values and then range-checked, so bad input becomes a fallback rather than a wrapped
 * number. Saving prints the document in memory, writes that beside the target and swaps it in.
 */
#include <client/map/xmlhelper.h>

#include <client/map/xmlshape.h>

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

constexpr size_t kPadding = 8;

// Accepts leading digits, so "12abc" gives 12. No digits at all leaves `end` at the start of the
// text; overflow shows only in errno, which must be cleared first because strtoll does not reset
// it on success.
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

bool parse(TiXmlDocument& document, const std::string& text, std::string& error)
{
    const TiXmlEncoding encoding = XmlShape::encodingOf(text);
    const XmlShape shape = XmlShape::measure(text, encoding);
    if(shape.depth > kMaxDepth) {
        error = "elements nest deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    if(shape.attributes > kMaxAttributes) {
        error = "an element has more than " + std::to_string(kMaxAttributes) + " attributes";
        return false;
    }
    // The longest character TinyXML takes at once is 4 bytes: a lead byte at the end moves its
    // reader at most 3 bytes past the terminating NUL.
    std::string padded;
    padded.reserve(text.size() + kPadding);
    padded.append(text).append(kPadding, '\0');
    document.Parse(padded.c_str(), nullptr, encoding);
    if(document.Error()) {
        error = document.ErrorDesc();
        return false;
    }
    return true;
}

std::string textAttribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    // TinyXML gives null for an absent attribute, and a std::string must not be built from null.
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

// Absent, malformed, negative and too large values all give 0, which a caller cannot tell from a
// written 0: "4294967295" is kept, "4294967296" becomes 0.
uint32 unsignedAttribute(const TiXmlElement* element, const char* name)
{
    long long value = 0;
    if(!readInteger(element->Attribute(name), value) || value < 0 || value > std::numeric_limits<uint32>::max())
        return 0;
    return static_cast<uint32>(value);
}

void writeIntAttribute(TiXmlElement* element, const std::string& name, long long value)
{
    // Passed as text because TinyXML's int overload could not hold every long long.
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
    // Segments are compared whole: "a/../b" is refused, "a..b" passes. After a trailing '/'
    // `start` equals the size, and the empty last segment ends the loop.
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
    // Saved at once, since the fclose below may overwrite errno.
    const int writeErrno = errno;
    // Closing flushes buffered data, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    if(!written || !closed) {
        error = std::strerror(written ? errno : writeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    // The standard library's rename replaces the old file on every system (the C library's does
    // not on Windows).
    std::error_code renamed;
    // The error_code overload reports failure without throwing, so the temporary file can still be
    // removed.
    std::filesystem::rename(temporary, path, renamed);
    if(renamed) {
        error = renamed.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace xml
