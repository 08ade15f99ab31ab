// Arbitrary script arguments for bound functions of every argument kind: each cast either
// converts or raises the cast error; nothing crashes, and the stack and the call depth are
// back where they were after every call.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <client/game/recordluacasts.h>
#include <client/game/unjustifiedpointsluacasts.h>
#include <client/map/positionluacasts.h>
#include <client/objects/outfitluacasts.h>
#include <client/objects/thingtypeluafunctions.h>
#include <framework/lua/luainterface.h>
#include <framework/lua/luaobject.h>
#include <framework/qzml/qzmlnode.h>

class FuzzObject : public LuaObject
{};

namespace {

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    uint8_t byte() { return empty() ? 0 : m_data[m_pos++]; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A Lua expression for one value, chosen by the input.
std::string value(Reader& in, int depth)
{
    switch(in.byte() % 12) {
    case 0: return "nil";
    case 1: return in.byte() & 1 ? "true" : "false";
    case 2: {
        const int8_t a = static_cast<int8_t>(in.byte());
        const uint8_t b = in.byte();
        return "(" + std::to_string(a) + " * 2^" + std::to_string(b % 80) + " + " + std::to_string(in.byte()) + "/7)";
    }
    case 3: {
        std::string text = "\"";
        for(int n = in.byte() % 16; n > 0; --n)
            text += "\\" + std::to_string(in.byte());
        return text + "\"";
    }
    case 4:
    case 5: {
        if(depth > 3)
            return "{}";
        std::string table = "{";
        for(int n = in.byte() % 6; n > 0; --n) {
            if(in.byte() & 1)
                table += "[" + value(in, depth + 1) + " or 1] = ";
            table += value(in, depth + 1) + ", ";
        }
        return table + "}";
    }
    case 6: return "print";
    case 7: return "function() end";
    case 8: return "io.stdout";
    case 9: return "newproxy(true)";
    case 10: return "object";
    default: return "'1 2 3 4'";
    }
}

void registerTargets()
{
    g_lua.init();
    g_lua.registerClass<FuzzObject>();
    g_lua.pushObject(stdext::shared_object_ptr<FuzzObject>(new FuzzObject));
    g_lua.setGlobal("object");
    g_lua.bindGlobalFunction("f0", [](int, uint8, uint32, uint64, float, double, bool, const std::string&) {});
    g_lua.bindGlobalFunction("f1", [](const Color&, const Rect&, const Point&, const Size&) {});
    g_lua.bindGlobalFunction(
        "f2", [](const std::vector<std::string>&, const std::vector<int>&, const std::function<void()>& f) {
            if(f)
                f();
        });
    g_lua.bindGlobalFunction("f3",
                             [](const stdext::shared_object_ptr<FuzzObject>& o, const LuaObjectPtr&) { return o; });
    // A markup tree from the table and back.
    g_lua.bindGlobalFunction("f4", [](const QZMLNodePtr& node) { return node; });
    // A map position from the table and back (nil for the invalid one).
    g_lua.bindGlobalFunction("f5", [](const Position& a, const Position& b) { return a.isValid() ? a : b; });
    // The game's other records from their tables and back.
    g_lua.bindGlobalFunction("f6", [](const Outfit& outfit) { return outfit; });
    g_lua.bindGlobalFunction("f7", [](const UnjustifiedPoints& points, const Light&) { return points; });
    g_lua.bindGlobalFunction("f8", [](const MarketData&, const Light& light) { return light; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (registerTargets(), true);
    (void)registered;

    Reader in(data, size);
    std::string code;
    while(!in.empty() && code.size() < 4096) {
        code += "pcall(f" + std::to_string(in.byte() % 9);
        for(int n = in.byte() % 9; n > 0; --n)
            code += ", " + value(in, 0);
        code += ")\n";
    }
    try {
        g_lua.loadBuffer(code, "=fuzz");
        g_lua.safeCall(0, 0);
    } catch(const std::exception& e) {
        std::fprintf(stderr, "%s\n%s\n", code.c_str(), e.what());
        std::abort();
    }
    if(g_lua.stackSize() != 0 || g_lua.getCppCallDepth() != 0)
        std::abort();
    g_lua.collectGarbage();
    return 0;
}
