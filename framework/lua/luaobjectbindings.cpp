/*
 * Binds the root class for scripts; getFieldsTable works on the stack by hand, because its result
 * is a Lua table and not a C++ value.
 */
#include <framework/lua/luaobjectbindings.h>

#include <framework/lua/luainterface.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/demangle.h>

void registerLuaObjectClass(LuaInterface* lua)
{
    lua->registerClass<LuaObject, LuaObject>();
    lua->bindClassMemberFunction<LuaObject>("getUseCount", &LuaObject::getUseCount);
    lua->bindClassMemberFunction<LuaObject>("getClassName", &LuaObject::getClassName);
    lua->registerClassMemberFunction<LuaObject>("getFieldsTable", [](LuaInterface* lua) {
        const LuaObjectPtr object = lua->toObject();
        // Only the argument is taken off, so the one value pushed next is the result.
        lua->pop();
        // A value that holds no object has no fields table.
        if(object)
            object->pushFieldsTable();
        else
            lua->pushNil();
        return 1;
    });
}
