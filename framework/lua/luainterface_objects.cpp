// Engine objects in Lua: class tables, object userdata and the four metamethods.

#include <framework/lua/luainterface.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>

#include <lua.hpp>

#include <framework/core/logger.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/format.h>

// Publishes engine classes as global Lua tables and ties engine objects to userdata whose
// metatable events lead back into C++. registerClass builds a class table, a table for getters and
// setters, and a metatable. pushObject wraps an object in a tagged block that holds one reference,
// which the collect event gives back. String keys go through key names and two bounded name caches
// kept in the registry, so resetLookupCaches has to fill those for the current Lua state before
// objects are indexed. A singleton class is just a bare table.
void LuaInterface::registerSingletonClass(const std::string& className)
{
    newTable();
    setGlobal(className);
}

void LuaInterface::registerClass(const std::string& className, const std::string& baseClass)
{
    const int klass = stackSize() + 1;
    const int fieldMethods = klass + 1;
    const int metatable = klass + 2;

    newTable();
    pushValue();
    setGlobal(className);

    newTable();
    pushValue();
    setGlobal(className + "_fieldmethods");

    newTable();
    pushValue();
    setGlobal(className + "_mt");

    pushCppFunction([](LuaInterface* lua) { return lua->luaObjectGetEvent(lua); });
    setField("__index", metatable);
    pushCppFunction([](LuaInterface* lua) { return lua->luaObjectSetEvent(lua); });
    setField("__newindex", metatable);
    pushCppFunction([](LuaInterface* lua) { return lua->luaObjectEqualEvent(lua); });
    setField("__eq", metatable);
    pushCppFunction([](LuaInterface* lua) { return lua->luaObjectCollectEvent(lua); });
    setField("__gc", metatable);
    pushValue(klass);
    setField("methods", metatable);
    pushValue(fieldMethods);
    setField("fieldmethods", metatable);

    // A name missing in a derived table is looked up in the base's table through __index, for
    // functions and field methods alike. The base has to be registered first: its globals are read
    // here, once, and a nil would cut the chain.
    if(!className.empty() && className != "LuaObject") {
        newTable();
        getGlobal(baseClass);
        setField("__index");
        setMetatable(klass);

        newTable();
        getGlobal(baseClass + "_fieldmethods");
        setField("__index");
        setMetatable(fieldMethods);
    }

    pop(3);
}

// Makes a new userdata on each call, so one object may have several blocks, each with its own
// reference. object must not be null.
void LuaInterface::pushObject(const LuaObjectPtr& object)
{
    auto* block = static_cast<ObjectBlock*>(newUserdata(sizeof(ObjectBlock)));
    block->object = object.get();
    block->tag = objectTag(block);
    object->retain();
    ++m_liveObjectCount;

    object->pushClassMetatable();
    if(isNil()) {
        g_logger.fatal(
            stdext::format("metatable for class '%s' not found, did you bind the C++ class?", object->getClassName()));
        pop();
        return;
    }
    setMetatable();
}

void LuaInterface::resetLookupCaches()
{
    m_getterKeyCount = m_setterKeyCount = 0;
    if(!m_luaState) {
        m_fieldMethodsKeyRef = m_methodsKeyRef = m_getterKeysRef = m_setterKeysRef = -1;
        return;
    }
    // The refs index the registry of the current state and mean nothing in another one.
    pushCString("fieldmethods");
    m_fieldMethodsKeyRef = ref();
    pushCString("methods");
    m_methodsKeyRef = ref();
    newTable();
    m_getterKeysRef = ref();
    newTable();
    m_setterKeysRef = ref();
}

void LuaInterface::newObjectTagSecret()
{
    std::random_device device;
    // Two draws fill a 64-bit word; with 32 bits the shift leaves the second alone.
    std::uintptr_t secret = device();
    m_objectTagSecret = (secret << 16 << 16) ^ device();
}

// Reached from objectArgument when there is no userdata address. True lets nil count as a null
// object; a number, a table or an absent argument is refused.
bool LuaInterface::nonObjectArgument(int index)
{
    // A light userdata of a null pointer is still a userdata.
    const int type = lua_type(m_luaState, index);
    return type == LUA_TLIGHTUSERDATA || type == LUA_TNIL;
}

LuaObjectPtr LuaInterface::toObject(int index)
{
    return LuaObjectPtr(objectPointer(index));
}

// Leaves only the prefixed name on the stack: key "name" with prefix "get_" gives "get_name",
// built once and then found in the cache under "name". keyIndex must be absolute, because the
// pushes here would shift a negative one.
void LuaInterface::pushPrefixedKey(int& cacheRef, int& cacheCount, const char* prefix, int keyIndex)
{
    lua_State* L = m_luaState;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cacheRef);
    lua_pushvalue(L, keyIndex);
    lua_rawget(L, -2);
    if(lua_isnil(L, -1)) {
        lua_pop(L, 1);
        // Scripts may index objects with any number of names: past a bound, start afresh.
        if(++cacheCount > 4096) {
            lua_pop(L, 1);
            luaL_unref(L, LUA_REGISTRYINDEX, cacheRef);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            cacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
            // The 4097th miss gets here, and its key is the new table's first.
            cacheCount = 1;
        }
        lua_pushstring(L, prefix);
        lua_pushvalue(L, keyIndex);
        lua_concat(L, 2);
        lua_pushvalue(L, keyIndex);
        lua_pushvalue(L, -2);
        // The stack is now cache, name, key, name. The set consumes the upper two and leaves the
        // name above the cache.
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

int LuaInterface::luaObjectGetEvent(LuaInterface* lua)
{
    // Stack: the object, the key. A getter in the field methods comes first, then the
    // object's own field, then the class functions (with their bases).
    lua_State* L = m_luaState;
    if(lua_type(L, 2) == LUA_TSTRING) {
        // The same lookups with the key and the names already interned.
        LuaObject* object = objectPointer(1);
        if(!object) {
            lua_pushnil(L);
            return 1;
        }
        lua_getmetatable(L, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_fieldMethodsKeyRef);
        lua_gettable(L, -2);
        pushPrefixedKey(m_getterKeysRef, m_getterKeyCount, "get_", 2);
        // A get that is not raw, so it follows __index into the base classes' field methods.
        lua_gettable(L, -2);
        if(!lua_isnil(L, -1)) {
            lua_pushvalue(L, 1);
            signalCall(1, 1);
            return 1;
        }
        lua_pop(L, 3);
        if(object->hasFieldsTable()) {
            object->pushFieldsTable();
            lua_pushvalue(L, 2);
            lua_gettable(L, -2);
            lua_remove(L, -2);
            // Only nil falls through to the class functions; a stored false is returned as it is.
            if(!lua_isnil(L, -1))
                return 1;
            lua_pop(L, 1);
        }
        lua_getmetatable(L, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_methodsKeyRef);
        lua_gettable(L, -2);
        lua_pushvalue(L, 2);
        lua_gettable(L, -2);
        return 1;
    }
    const std::string key = lua->toString(2);
    lua->pop();
    const LuaObjectPtr object = lua->toObject(1);
    if(!object) {
        lua->pushNil();
        return 1;
    }

    lua->getMetatable(1);
    lua->getField("fieldmethods");
    lua->getField("get_" + key);
    if(!lua->isNil()) {
        lua->pushValue(1);
        lua->signalCall(1, 1);
        return 1;
    }
    lua->pop();

    object->getLuaField(key);
    if(lua->isNil()) {
        lua->pop();
        lua->getMetatable(1);
        lua->getField("methods");
        lua->getField(key);
    }
    return 1;
}

int LuaInterface::luaObjectSetEvent(LuaInterface* lua)
{
    // Stack: the object, the key, the value. A setter in the field methods comes first;
    // otherwise the value goes into the object's own fields, never into a class table.
    const bool internedKey = lua_type(m_luaState, 2) == LUA_TSTRING;
    const std::string key = lua->toString(2);
    const LuaObjectPtr object = lua->toObject(1);
    if(!object) {
        lua->remove(2);
        return 0;
    }

    lua->getMetatable(1);
    if(internedKey) {
        lua_rawgeti(m_luaState, LUA_REGISTRYINDEX, m_fieldMethodsKeyRef);
        lua_gettable(m_luaState, -2);
        pushPrefixedKey(m_setterKeysRef, m_setterKeyCount, "set_", 2);
        lua_gettable(m_luaState, -2);
    } else {
        lua->getField("fieldmethods");
        lua->getField("set_" + key);
    }
    // With the field methods, the metatable and the key removed, the stack is object, value,
    // setter. The insert below turns that into setter, object, value, ready for the call.
    lua->remove(-2);
    lua->remove(-2);
    lua->remove(2);
    if(!lua->isNil()) {
        lua->insert(1);
        lua->signalCall(2, 0);
        return 0;
    }
    lua->pop();
    object->setLuaField(key);
    return 0;
}

int LuaInterface::luaObjectEqualEvent(LuaInterface* lua)
{
    // Each push makes a userdata of its own, so two of them can stand for one object; comparing
    // the object addresses makes them equal.
    const ObjectBlock* a = objectBlock(1);
    const ObjectBlock* b = objectBlock(2);
    lua->pushBoolean(a && b && a->object == b->object);
    return 1;
}

int LuaInterface::luaObjectCollectEvent(LuaInterface* lua)
{
    ObjectBlock* block = objectBlock(1);
    if(!block)
        return 0;
    LuaObject* object = block->object;
    // Cleared before the release, which may destroy the object: a later use of this block reads
    // null instead of a dead address, and a second collect releases nothing.
    block->object = nullptr;
    --m_liveObjectCount;
    if(object)
        object->release();
    return 0;
}
