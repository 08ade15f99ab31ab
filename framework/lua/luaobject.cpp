/*
 * Gives each object an optional Lua table of its own fields, held through a registry reference
 * that stays -1 until the first assignment, and finds the metatable of its dynamic class. Values
 * travel on the Lua stack: setters consume the top, getters leave one value there. Metatable
 * references are shared by the whole program and keyed by dynamic type, so they must be dropped
 * when their Lua state closes.
 */
#include <framework/lua/luaobject.h>

#include <typeindex>
#include <unordered_map>

#include <framework/lua/luainterface.h>
#include <framework/stdext/demangle.h>

namespace {

// Dynamic class -> registry reference of its class metatable, filled on first push.
std::unordered_map<std::type_index, int>& metatableCache()
{
    static std::unordered_map<std::type_index, int> cache;
    return cache;
}

} // namespace

LuaObject::~LuaObject()
{
    releaseLuaFieldsTable();
}

void LuaObject::setLuaField(const std::string& key)
{
    if(m_fieldsTableRef == -1) {
        g_lua.newTable();
        m_fieldsTableRef = g_lua.ref();
    }
    // From value, table the insert makes table, value, so setField consumes the value and the pop
    // removes the table.
    g_lua.getRef(m_fieldsTableRef);
    g_lua.insert(-2);
    g_lua.setField(key);
    g_lua.pop();
}

bool LuaObject::pushLuaFieldCall(const std::string& field)
{
    g_lua.pushObject(asLuaObject());
    g_lua.getField(field);
    if(g_lua.isNil()) {
        g_lua.pop(2);
        return false;
    }
    // Puts the function under the object, which thereby becomes the first argument.
    g_lua.insert(-2);
    return true;
}

void LuaObject::getLuaField(const std::string& key)
{
    if(m_fieldsTableRef == -1) {
        g_lua.pushNil();
        return;
    }
    g_lua.getRef(m_fieldsTableRef);
    g_lua.getField(key);
    g_lua.remove(-2);
}

void LuaObject::pushFieldsTable()
{
    if(m_fieldsTableRef == -1)
        g_lua.pushNil();
    else
        g_lua.getRef(m_fieldsTableRef);
}

void LuaObject::releaseLuaFieldsTable()
{
    if(m_fieldsTableRef != -1) {
        g_lua.unref(m_fieldsTableRef);
        m_fieldsTableRef = -1;
    }
}

void LuaObject::pushClassMetatable()
{
    auto& cache = metatableCache();
    const std::type_index type(typeid(*this));
    auto it = cache.find(type);
    if(it == cache.end()) {
        // Looked up once per class: whatever the global holds now is served until the cache is
        // cleared.
        g_lua.getGlobal(getClassName() + "_mt");
        it = cache.emplace(type, g_lua.ref()).first;
    }
    g_lua.getRef(it->second);
}

std::string LuaObject::getClassName() const
{
    return stdext::demangle_type_name(typeid(*this).name());
}

void LuaObject::clearMetatableCache()
{
    metatableCache().clear();
}
