/*
 * Handles Windows paths purely as text; nothing here asks the disk. The tests for absolute paths,
 * volumes and roots rest on two prefix checks, one for a drive letter and one for a share, and
 * accept both separators. On the way to the system, widePath normalises its input through
 * internalPath, checks each element and rebuilds the string before converting it to UTF-16;
 * internalFromWide goes the opposite way.
 */
#include <launcher/textcodec.h>
#include <launcher/platform/paths.h>
#include <launcher/platform/win32/internal.h>

#include <vector>

namespace launcher::platform {
namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool hasDrive(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool isShare(std::string_view path)
{
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

// Why the file system cannot hold an element; empty when it can.
std::string unholdable(std::string_view element)
{
    if(element == "." || element == "..")
        return std::string();
    for(char c : element) {
        if(static_cast<unsigned char>(c) < 0x20)
            return "a control character";
        if(c == ':')
            return "a colon";
        if(c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*')
            return std::string("the character ") + c;
    }
    // back() needs a character, so the element must not be empty; widePath skips empty elements
    // before it calls here.
    if(element.back() == '.' || element.back() == ' ')
        return "a name ending in a dot or a space";
    // A device name stays one whatever extension follows it.
    std::string stem = asciiUpper(element.substr(0, element.find('.')));
    // Spaces before the extension do not free the name either: "COM1 .log" gives the stem "COM1 ",
    // which is cut to "COM1" and refused.
    while(!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    bool numbered = stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
                    stem[3] >= '1' && stem[3] <= '9';
    if(numbered || stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
       stem == "CONOUT$")
        return "the reserved device name " + stem;
    return std::string();
}

} // namespace

// A drive needs a separator after it: "C:/a" is absolute, while "C:a" and "/a" depend on a current
// folder or drive.
bool isAbsolutePath(std::string_view path)
{
    return (hasDrive(path) && path.size() >= 3 && isSeparator(path[2])) || isShare(path);
}

// Empty for a path without a volume, and for "C:a". In "//server/share/dir" the searches find the
// separators at 8 and 14, so the result is "//server/share"; without a second one the whole path
// is returned.
std::string_view volumeOf(std::string_view path)
{
    if(hasDrive(path) && (path.size() == 2 || isSeparator(path[2])))
        return path.substr(0, 2);
    if(!isShare(path))
        return std::string_view();
    size_t server = path.find_first_of("/\\", 2);
    if(server == std::string_view::npos)
        return path;
    return path.substr(0, path.find_first_of("/\\", server + 1));
}

bool isFileSystemRoot(std::string_view path)
{
    if(hasDrive(path))
        return path.size() == 2 || (path.size() == 3 && isSeparator(path[2]));
    if(!isShare(path))
        return false;
    // "//server/share", a trailing separator allowed: the server alone holds no files.
    std::string_view rest = path.substr(2);
    while(!rest.empty() && isSeparator(rest.back()))
        rest.remove_suffix(1);
    size_t separator = rest.find_first_of("/\\");
    if(separator == std::string_view::npos)
        return true;
    std::string_view share = rest.substr(separator + 1);
    // The share must be the last element: "//server/share/dir" leaves "share/dir" here and is no
    // root.
    return separator > 0 && !share.empty() && share.find_first_of("/\\") == std::string_view::npos;
}

std::string systemPath(std::string path)
{
    for(char& c : path)
        if(c == '/')
            c = '\\';
    return path;
}

std::string internalPath(std::string path)
{
    // The share prefix is tested first because the shorter one matches it too and would leave
    // "UNC\server\share", which no longer reads as a share.
    if(path.compare(0, 8, "\\\\?\\UNC\\") == 0)
        path = "\\\\" + path.substr(8);
    else if(path.compare(0, 4, "\\\\?\\") == 0)
        path = path.substr(4);
    for(char& c : path)
        if(c == '\\')
            c = '/';
    return path;
}

std::string internalFromWide(const std::wstring& path)
{
    return internalPath(fromWide(path));
}

Expected<std::wstring> widePath(const std::string& given, bool longForm)
{
    // Dropping a long-path prefix first keeps it from being added twice and leaves "/" as the only
    // separator to split at.
    const std::string path = internalPath(given);
    std::string prefix;
    size_t start = 0;
    if(hasDrive(path)) {
        prefix = path.substr(0, 2) + "\\";
        start = 2;
    } else if(isShare(path)) {
        prefix = "\\\\";
        start = 2;
    } else if(!path.empty() && path.front() == '/') {
        prefix = "\\";
    }
    std::vector<std::string_view> elements;
    bool plain = true;
    std::string_view rest = std::string_view(path).substr(start);
    while(!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view element = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Doubled and trailing separators vanish here: "C:/a//b/" becomes "C:\a\b".
        if(element.empty())
            continue;
        if(std::string why = unholdable(element); !why.empty())
            return fail("path cannot be held by the Windows file system (" + why + "): \"" + given + "\"");
        plain = plain && element != "." && element != "..";
        elements.push_back(element);
    }
    std::string out = prefix;
    for(size_t i = 0; i < elements.size(); ++i) {
        if(i > 0)
            out += '\\';
        out += elements[i];
    }
    // A character, not a literal: GCC 12 warns of an overlapping copy in out = "." (-Wrestrict).
    if(out.empty())
        out.push_back('.');
    // The long-path form skips the system's own clean-up, so it is used only for clean paths.
    if(longForm && plain && isAbsolutePath(path)) {
        // The share form replaces the two leading separators: "\\server\share\x" becomes
        // "\\?\UNC\server\share\x". A server without a share keeps its plain form.
        if(hasDrive(path))
            out = "\\\\?\\" + out;
        else if(elements.size() >= 2)
            out = "\\\\?\\UNC\\" + out.substr(2);
    }
    return toWide(out);
}

} // namespace launcher::platform
