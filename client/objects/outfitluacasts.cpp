/*
 * Carries an outfit to and from a Lua table, field by field. Both directions test the same game
 * features, so a pushed table reads back whole while the features stay the same.
 */
#include <client/objects/outfitluacasts.h>

#include <client/game/game.h>

namespace {

// The value pushed by getField is popped again, so an index counted from the stack top still finds
// the table for the next field.
int integerField(int index, const char* key)
{
    g_lua.getField(key, index);
    return g_lua.popInteger();
}

void setIntegerField(const char* key, int value)
{
    g_lua.pushInteger(value);
    g_lua.setField(key);
}

} // namespace

int push_luavalue(const Outfit& outfit)
{
    g_lua.createTable(0, 8);
    setIntegerField("type", outfit.getId());
    setIntegerField("auxType", outfit.getAuxId());
    if(g_game.getFeature(Qzc::OutfitAddons))
        setIntegerField("addons", outfit.getAddons());
    setIntegerField("head", outfit.getHead());
    setIntegerField("body", outfit.getBody());
    setIntegerField("legs", outfit.getLegs());
    setIntegerField("feet", outfit.getFeet());
    if(g_game.getFeature(Qzc::Mounts))
        setIntegerField("mount", outfit.getMount());
    // One value, the table, is left on the Lua stack.
    return 1;
}

// The type test comes before the first setter, so a refused value leaves the outfit untouched.
bool luavalue_cast(int index, Outfit& outfit)
{
    if(!g_lua.isTable(index))
        return false;
    outfit.setId(integerField(index, "type"));
    outfit.setAuxId(integerField(index, "auxType"));
    if(g_game.getFeature(Qzc::OutfitAddons))
        outfit.setAddons(integerField(index, "addons"));
    outfit.setHead(integerField(index, "head"));
    outfit.setBody(integerField(index, "body"));
    outfit.setLegs(integerField(index, "legs"));
    outfit.setFeet(integerField(index, "feet"));
    if(g_game.getFeature(Qzc::Mounts))
        outfit.setMount(integerField(index, "mount"));
    return true;
}
