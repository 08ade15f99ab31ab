/*
 * Converts positions to and from Lua values, field by field. The two directions are not symmetric:
 * an invalid position is pushed as nil, which luavalue_cast refuses because it is no table.
 */
#include <client/map/positionluacasts.h>

namespace {

int integerField(int index, const char* key)
{
    g_lua.getField(key, index);
    return g_lua.popInteger();
}

} // namespace

int push_luavalue(const Position& position)
{
    if(!position.isValid()) {
        g_lua.pushNil();
        return 1;
    }
    g_lua.createTable(0, 3);
    g_lua.pushInteger(position.x);
    g_lua.setField("x");
    g_lua.pushInteger(position.y);
    g_lua.setField("y");
    g_lua.pushInteger(position.z);
    g_lua.setField("z");
    return 1;
}

bool luavalue_cast(int index, Position& position)
{
    if(!g_lua.isTable(index))
        return false;
    position.x = integerField(index, "x");
    position.y = integerField(index, "y");
    // The floor keeps just the low 16 bits of the script's integer, so 65543 reads as floor 7.
    position.z = static_cast<int16_t>(integerField(index, "z"));
    return true;
}
