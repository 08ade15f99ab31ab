/*
 * Converts the kill counters to a Lua table and back. Both directions walk kFields, so a key and
 * its member are paired in one place.
 */
#include <client/game/unjustifiedpointsluacasts.h>

namespace {

struct Field
{
    const char* key;
    uint8_t UnjustifiedPoints::*member;
};

constexpr Field kFields[] = {
    {"killsDay", &UnjustifiedPoints::killsDay},     {"killsDayRemaining", &UnjustifiedPoints::killsDayRemaining},
    {"killsWeek", &UnjustifiedPoints::killsWeek},   {"killsWeekRemaining", &UnjustifiedPoints::killsWeekRemaining},
    {"killsMonth", &UnjustifiedPoints::killsMonth}, {"killsMonthRemaining", &UnjustifiedPoints::killsMonthRemaining},
    {"skullTime", &UnjustifiedPoints::skullTime},
};

} // namespace

int push_luavalue(const UnjustifiedPoints& points)
{
    // The 7 presizes the table for the entries of kFields.
    g_lua.createTable(0, 7);
    for(const Field& field : kFields) {
        g_lua.pushInteger(points.*field.member);
        g_lua.setField(field.key);
    }
    // One value, the table, is left on the stack.
    return 1;
}

bool luavalue_cast(int index, UnjustifiedPoints& points)
{
    if(!g_lua.isTable(index))
        return false;
    for(const Field& field : kFields) {
        g_lua.getField(field.key, index);
        // Only the low eight bits stay: 300 becomes 44.
        points.*field.member = static_cast<uint8_t>(g_lua.popInteger());
    }
    return true;
}
