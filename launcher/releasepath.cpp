/*
 * Decides whether a path may belong to a release. validPath tests in turn the form of the whole
 * path, each element against reserved names, and the allowlist, and the first failure gives the
 * reason. It relies on cleanPath for the form: a path that is not already in its shortest spelling
 * is refused, not corrected.
 */
#include <launcher/releasepath.h>
#include <launcher/patterns.h>
#include <launcher/textcodec.h>

#include <array>

namespace launcher {
namespace {

constexpr size_t s_maxPathBytes = 220;

constexpr std::array<std::string_view, 10> s_exactPaths = {
    "LICENSE",      "init.lua",          "kolory.txt",       "Zorvanex.exe",      "lootlist.txt",
    "version.json", "MordunZorvane.exe", "transport-ca.pem", "release-notes.txt", "libwinpthread-1.dll",
};

constexpr std::array<std::string_view, 10> s_treeExtensions = {
    ".png", ".spr", ".dat", ".lua", ".ogg", ".qzml", ".qzps", ".qzui", ".qzmod", ".qzfont",
};

constexpr std::string_view s_occlusionText = "data/things/760/structural-occlusion.txt";

// Names that the Windows file system reserves for devices, whatever follows a ".".
bool isReservedElement(std::string_view element)
{
    // Besides empty elements this refuses a leading dot, which covers "..", and a trailing dot,
    // which Windows drops from names.
    if(element.empty() || element.front() == '.' || element.back() == '.')
        return true;
    // The stem ends at the first dot, so "nul.tar.txt" is caught as NUL in any letter case.
    std::string stem = asciiUpper(element.substr(0, element.find('.')));
    if(stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    // "com1.lua" has the stem COM1 and is refused; "com10.lua" has a stem of five characters and
    // passes.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
           stem[3] <= '9';
}

// The extension of the last element, from its last ".", in lower case.
std::string extension(std::string_view path)
{
    size_t slash = path.find_last_of('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searching the last element alone keeps a folder's dot out of it: "data/a.b/c" has no
    // extension.
    size_t dot = last.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : asciiLower(last.substr(dot));
}

bool isAllowed(std::string_view path)
{
    for(std::string_view exact : s_exactPaths)
        if(path == exact)
            return true;
    // The slash is part of the prefix, so "database/x.png" is outside the tree.
    bool inTree = path.substr(0, 5) == "data/" || path.substr(0, 8) == "modules/";
    if(!inTree)
        return false;
    std::string ext = extension(path);
    for(std::string_view allowed : s_treeExtensions)
        if(ext == allowed)
            return true;
    // Other text files in the tree are refused, and this one must match in letter case too.
    return ext == ".txt" && path == s_occlusionText;
}

} // namespace

// Works on the text alone and never asks the file system. For "a/./b//../c" the output grows to
// "a", then "a/b", falls back to "a" at the ".." and ends as "a/c".
std::string cleanPath(std::string_view path)
{
    if(path.empty())
        return ".";
    bool rooted = path.front() == '/';
    size_t n = path.size();
    std::string out;
    // dotdot is the length of output that a later ".." may not remove: the root slash, or the ".."
    // elements already kept.
    size_t read = 0, dotdot = 0;
    if(rooted) {
        out += '/';
        read = dotdot = 1;
    }
    while(read < n) {
        if(path[read] == '/') {
            ++read;
        } else if(path[read] == '.' && (read + 1 == n || path[read + 1] == '/')) {
            ++read;
        } else if(path[read] == '.' && path[read + 1] == '.' && (read + 2 == n || path[read + 2] == '/')) {
            read += 2;
            // "../../a" has nothing to remove, so both ".." stay and dotdot goes from 0 to 2 to 5;
            // in "/../a" the ".." is dropped, giving "/a".
            if(out.size() > dotdot) {
                // Back up to the previous "/" (dropping it) but never into a kept "..".
                size_t end = out.size() - 1;
                while(end > dotdot && out[end] != '/')
                    --end;
                out.resize(end);
            } else if(!rooted) {
                if(!out.empty())
                    out += '/';
                out += "..";
                dotdot = out.size();
            }
        } else {
            if((rooted && out.size() != 1) || (!rooted && !out.empty()))
                out += '/';
            for(; read < n && path[read] != '/'; ++read)
                out += path[read];
        }
    }
    return out.empty() ? "." : out;
}

Status validPath(std::string_view path)
{
    // The leading slash needs its own test because cleanPath keeps it. "a//b" and "a/" fail the
    // comparison, while "../a" equals its clean form and is left to the element check below.
    bool safe = !path.empty() && path.size() <= s_maxPathBytes && matchesPathCharacters(path) && path.front() != '/' &&
                cleanPath(path) == path;
    if(!safe)
        return fail("unsafe path: " + launcher::quoted(path));

    for(size_t start = 0;;) {
        size_t slash = path.find('/', start);
        std::string_view element = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if(isReservedElement(element))
            return fail("reserved path: " + launcher::quoted(path));
        if(slash == std::string_view::npos)
            break;
        start = slash + 1;
    }

    if(!isAllowed(path))
        return fail("path outside runtime allowlist: " + launcher::quoted(path));
    return std::nullopt;
}

} // namespace launcher
