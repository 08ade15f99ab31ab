#pragma once

#include <string>

#include <framework/lua/luainterface.h>

/// Base of every engine class that scripts can see. Besides its class's functions, each
/// object may carry a Lua table of fields of its own, created on the first assignment.
class LuaObject : public stdext::shared_object
{
public:
    LuaObject() = default;
    LuaObject(const LuaObject&) = delete;
    LuaObject& operator=(const LuaObject&) = delete;
    ~LuaObject() override;

    /// Raises an event on this object: reads the field as obj.key does and, when it is not
    /// nil, calls it through signalCall with the object first. Returns the number of results
    /// left on the stack (0 when nothing was called).
    template<typename... T>
    int callLuaFieldResults(const std::string& field, const T&... args);
    /// The same, dropping the results; with R, the topmost result as R (R's default when
    /// nothing was left).
    template<typename R = void, typename... T>
    R callLuaField(const std::string& field, const T&... args);

    /// The first steps of callLuaFieldResults: reads the field as obj.key does and, when it is
    /// not nil, leaves it with the object above it, ready for the arguments; false (nothing
    /// left) when it is nil.
    bool pushLuaFieldCall(const std::string& field);

    /// Pushes the value and stores it as a field of this object.
    template<typename T>
    void setLuaField(const std::string& key, const T& value);
    template<typename T>
    T getLuaField(const std::string& key);

    /// Pops the value on top of the Lua stack into the fields table under the key.
    void setLuaField(const std::string& key);
    /// Pushes the field's value; nil when the object has no fields table.
    void getLuaField(const std::string& key);
    /// Pushes the fields table, or nil when there is none.
    void pushFieldsTable();
    void releaseLuaFieldsTable();
    bool hasFieldsTable() const { return m_fieldsTableRef != -1; }

    /// Pushes the metatable of this object's dynamic class (nil when that class is not bound).
    void pushClassMetatable();

    int getUseCount() const { return useCount(); }
    /// The name of the dynamic class, spelled as its registration spells it.
    std::string getClassName() const;

    LuaObjectPtr asLuaObject() { return static_self_cast<LuaObject>(); }

    /// Forgets the cached class metatables; they belong to the Lua state being closed.
    static void clearMetatableCache();

private:
    int m_fieldsTableRef = -1;
};

template<typename... T>
int LuaObject::callLuaFieldResults(const std::string& field, const T&... args)
{
    if(!pushLuaFieldCall(field))
        return 0;
    const int numArgs = g_lua.polymorphicPush(args...);
    return g_lua.signalCall(1 + numArgs, -1);
}

template<typename R, typename... T>
R LuaObject::callLuaField(const std::string& field, const T&... args)
{
    const int rets = callLuaFieldResults(field, args...);
    if constexpr(std::is_void_v<R>) {
        g_lua.pop(rets);
    } else {
        R result{};
        if(rets > 0) {
            result = g_lua.castValue<R>(-1);
            g_lua.pop(rets);
        }
        return result;
    }
}

template<typename T>
void LuaObject::setLuaField(const std::string& key, const T& value)
{
    g_lua.polymorphicPush(value);
    setLuaField(key);
}

template<typename T>
T LuaObject::getLuaField(const std::string& key)
{
    getLuaField(key);
    return g_lua.popValue<T>();
}
