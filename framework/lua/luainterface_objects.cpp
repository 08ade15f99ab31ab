// Engine objects in Lua: class tables, object userdata and the four metamethods.

#include <framework/lua/luainterface.h>

#include <lua.hpp>

#include <framework/core/logger.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/format.h>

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

    // Mark the metatable as one that engine objects carry.
    getRef(m_classMetatablesRef);
    pushValue(metatable);
    pushBoolean(true);
    rawSet();
    pop();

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

void LuaInterface::pushObject(const LuaObjectPtr& object)
{
    auto** slot = static_cast<LuaObject**>(newUserdata(sizeof(LuaObject*)));
    *slot = object.get();
    object->retain();
    ++m_liveObjectCount;

    object->pushClassMetatable();
    if(isNil()) {
        g_logger.fatal(stdext::format("metatable for class '%s' not found, did you bind the C++ class?", object->getClassName()));
        pop();
        return;
    }
    setMetatable();
}

bool LuaInterface::isObject(int index)
{
    if(lua_type(m_luaState, index) != LUA_TUSERDATA || lua_objlen(m_luaState, index) != sizeof(LuaObject*))
        return false;
    if(!getMetatable(index))
        return false;
    getRef(m_classMetatablesRef);
    insert(-2);
    rawGet();
    const bool marked = toBoolean();
    pop(2);
    return marked;
}

LuaObjectPtr LuaInterface::toObject(int index)
{
    if(!isObject(index))
        return nullptr;
    return LuaObjectPtr(*static_cast<LuaObject**>(toUserdata(index)));
}

int LuaInterface::luaObjectGetEvent(LuaInterface* lua)
{
    // Stack: the object, the key. A getter in the field methods comes first, then the
    // object's own field, then the class functions (with their bases).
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
    const std::string key = lua->toString(2);
    lua->remove(2);
    const LuaObjectPtr object = lua->toObject(1);
    if(!object)
        return 0;

    lua->getMetatable(1);
    lua->getField("fieldmethods");
    lua->getField("set_" + key);
    lua->remove(-2);
    lua->remove(-2);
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
    bool equal = false;
    if(lua->isObject(1) && lua->isObject(2))
        equal = *static_cast<LuaObject**>(lua->toUserdata(1)) == *static_cast<LuaObject**>(lua->toUserdata(2));
    lua->pushBoolean(equal);
    return 1;
}

int LuaInterface::luaObjectCollectEvent(LuaInterface* lua)
{
    if(!lua->isObject(1))
        return 0;
    auto** slot = static_cast<LuaObject**>(lua->toUserdata(1));
    LuaObject* object = *slot;
    *slot = nullptr;
    --m_liveObjectCount;
    if(object)
        object->release();
    return 0;
}
