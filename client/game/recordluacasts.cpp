/*
 * Fills light and market records from Lua tables. Each cast refuses a non-table before it writes
 * anything, then reads field by field, mostly through integerField.
 */
#include <client/game/recordluacasts.h>

namespace {

int integerField(int index, const char* key)
{
    // The value is popped again before the next read, so a negative index keeps naming the same
    // table.
    g_lua.getField(key, index);
    return g_lua.popInteger();
}

} // namespace

bool luavalue_cast(int index, Light& light)
{
    if(!g_lua.isTable(index))
        return false;
    light.intensity = static_cast<uint8>(integerField(index, "intensity"));
    light.color = static_cast<uint8>(integerField(index, "color"));
    return true;
}

bool luavalue_cast(int index, MarketData& market)
{
    if(!g_lua.isTable(index))
        return false;
    g_lua.getField("name", index);
    // popString removes the value itself; anything else must be popped by hand.
    market.name = g_lua.isString() ? g_lua.popString() : (g_lua.pop(), std::string());
    market.category = static_cast<int>(integerField(index, "category"));
    market.requiredLevel = static_cast<uint16>(integerField(index, "requiredLevel"));
    market.restrictVocation = static_cast<uint16>(integerField(index, "restrictVocation"));
    market.showAs = static_cast<uint16>(integerField(index, "showAs"));
    market.tradeAs = static_cast<uint16>(integerField(index, "tradeAs"));
    return true;
}
