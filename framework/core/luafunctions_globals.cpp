// The engine's global Lua functions: text forms of the value types and IPv4 helpers.
#include <framework/core/luafunctions.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include <framework/core/subnet.h>
#include <framework/lua/luainterface.h>
#include <framework/stdext/cast.h>
#include <framework/stdext/color.h>
#include <framework/stdext/format.h>
#include <framework/stdext/net.h>
#include <framework/stdext/net.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/string.h>

namespace {

// Bad text never raises a Lua error: the failure goes to standard error and the script gets
// the type's default.
template<typename T>
T parseOrDefault(const std::string& text, const T& fallback)
{
    try {
        // Only exceptions derived from std::exception end in the default; anything else thrown by
        // the cast passes through to the caller.
        return stdext::string_cast<T>(text);
    } catch(const std::exception& e) {
        std::fprintf(stderr, "CAST ERROR: %s\n", e.what());
        std::fflush(stderr);
        return fallback;
    }
}

// The last two numbers are the width and height, not the right and bottom edges: left 10, top 20,
// width 30 and height 40 give "10 20 30 40".
std::string rectToString(const Rect& rect)
{
    return stdext::format("%d %d %d %d", rect.left(), rect.top(), rect.width(), rect.height());
}

std::string pointToString(const Point& point)
{
    return stdext::format("%d %d", point.x, point.y);
}

std::string sizeToString(const Size& size)
{
    return stdext::format("%d %d", size.width(), size.height());
}

std::string colorToString(const Color& color)
{
    // The product is cut, not rounded: 0.5 gives 127.5, then 127, written 7f, while 1.0 gives ff.
    // The mask keeps each part to two digits by wrapping, not clamping, so 1.5 gives 382, then
    // 126, written 7e.
    const auto byte = [](float component) { return static_cast<int>(component * 255) & 0xFF; };
    return stdext::format("#%02x%02x%02x%02x", byte(color.rF()), byte(color.gF()), byte(color.bF()), byte(color.aF()));
}

// Four decimal parts 0 to 255, in the byte order of stdext::ip_to_string.
uint32 stringToIp(const std::string& text)
{
    const std::optional<uint32> address = stdext::parse_ipv4(text);
    if(!address)
        throw std::runtime_error("invalid IPv4 address '" + text + "'");
    return *address;
}

void ucwords(std::string text)
{
    stdext::ucwords(text);
}

} // namespace

void luafunctions::registerGlobalFunctions()
{
    // The type to parse is deduced from the fallback, so the second argument picks both the parser
    // and the default. Unreadable text gives tocolor white, and the other three a
    // default-constructed value.
    g_lua.bindGlobalFunction("torect", [](const std::string& text) { return parseOrDefault(text, Rect()); });
    g_lua.bindGlobalFunction("topoint", [](const std::string& text) { return parseOrDefault(text, Point()); });
    g_lua.bindGlobalFunction("tocolor", [](const std::string& text) { return parseOrDefault(text, Color::white); });
    g_lua.bindGlobalFunction("tosize", [](const std::string& text) { return parseOrDefault(text, Size()); });
    g_lua.bindGlobalFunction("recttostring", rectToString);
    g_lua.bindGlobalFunction("pointtostring", pointToString);
    g_lua.bindGlobalFunction("colortostring", colorToString);
    g_lua.bindGlobalFunction("sizetostring", sizeToString);
    g_lua.bindGlobalFunction("iptostring", stdext::ip_to_string);
    g_lua.bindGlobalFunction("stringtoip", stringToIp);
    g_lua.bindGlobalFunction("listSubnetAddresses", stdext::listSubnetAddresses);
    g_lua.bindGlobalFunction("ucwords", ucwords);
}
