/*
 * Moves values between C++ and Lua through overloads chosen by static type: push_luavalue puts a
 * value on the Lua stack and returns how many slots it took, while luavalue_cast reads one and
 * returns false when it does not fit. Calls into Lua push their arguments through polymorphicPush,
 * and castValue turns a refused cast into an exception. The bind members wrap a C++ function and
 * store it in a class table or a global. Object arguments pass through objectBlock, which checks
 * size and tag before the stored pointer is used.
 */
#pragma once

// Template bodies of the Lua binding: value casts, held Lua functions, the binder and the
// generic members of LuaInterface. Included at the end of luainterface.h.

#include <framework/core/logger.h>
#include <framework/lua/heldluafunction.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luaexception.h>
#include <framework/lua/luavaluecasts.h>
#include <framework/stdext/demangle.h>
#include <framework/stdext/format.h>

// Value casts

template<typename T>
std::enable_if_t<std::is_base_of_v<LuaObject, T>, int> push_luavalue(const stdext::shared_object_ptr<T>& obj)
{
    if(!obj) {
        g_lua.pushNil();
        return 1;
    }
    g_lua.pushObject(obj);
    return 1;
}

template<typename T>
std::enable_if_t<std::is_base_of_v<LuaObject, T> && !std::is_same_v<T, LuaObject>, bool>
luavalue_cast(int index, stdext::shared_object_ptr<T>& ptr)
{
    // An object of another class is a null pointer, not a failure.
    LuaObject* object = nullptr;
    // nil and a foreign userdata pass with a null object; a string or a number fails the cast.
    if(!g_lua.objectArgument(index, object))
        return false;
    ptr = luabinder::objectCast<T>(object);
    return true;
}

template<typename... Args>
bool luavalue_cast(int index, std::function<void(Args...)>& func)
{
    if(g_lua.isFunction(index)) {
        // The copy on top is what weakRef refers to. That reference does not keep the function
        // alive: the script must hold it, or a later call finds it expired.
        g_lua.pushValue(index);
        func = HeldLuaFunction<luavalue_detail::plain<Args>...>(g_lua.weakRef());
        return true;
    }
    if(g_lua.isNil(index)) {
        func = nullptr;
        return true;
    }
    return false;
}

namespace luavalue_detail {

template<typename Tuple, std::size_t... I>
int pushTupleElements(const Tuple& tuple, std::index_sequence<I...>)
{
    return (0 + ... + push_luavalue(std::get<I>(tuple)));
}

// A tuple inside a container is one table of its elements.
template<typename T>
int pushElement(const T& value)
{
    return push_luavalue(value);
}
// Each element must push exactly one value, since rawSeti stores just the top one. A tuple of "a"
// and 5 becomes a table with "a" at 1 and 5 at 2.
template<typename... Args>
int pushElement(const std::tuple<Args...>& tuple)
{
    g_lua.newTable();
    int i = 1;
    std::apply([&i](const auto&... element) { ((push_luavalue(element), g_lua.rawSeti(i++)), ...); }, tuple);
    return 1;
}

// A list of records is an array of tables.
template<typename Container>
int pushSequence(const Container& container)
{
    g_lua.createTable(static_cast<int>(container.size()), 0);
    int i = 1;
    // A null object pushes nil, so its position stays empty while later elements keep their
    // numbers.
    for(const auto& element : container) {
        pushElement(element);
        g_lua.rawSeti(i++);
    }
    return 1;
}

} // namespace luavalue_detail

template<typename T>
int push_luavalue(const std::vector<T>& vec)
{
    return luavalue_detail::pushSequence(vec);
}

template<typename T>
int push_luavalue(const std::deque<T>& vec)
{
    return luavalue_detail::pushSequence(vec);
}

template<typename T>
int push_luavalue(const std::list<T>& vec)
{
    return luavalue_detail::pushSequence(vec);
}

template<typename K, typename V>
int push_luavalue(const std::map<K, V>& map)
{
    g_lua.newTable();
    for(const auto& [key, value] : map) {
        push_luavalue(key);
        // A key whose Lua form is nil (the invalid position) cannot be stored.
        if(g_lua.isNil()) {
            g_lua.pop();
            continue;
        }
        luavalue_detail::pushElement(value);
        g_lua.rawSet();
    }
    return 1;
}

// Pushed directly, a tuple becomes separate stack values and the result is their number; inside a
// container, pushElement makes it one table instead.
template<typename... Args>
int push_luavalue(const std::tuple<Args...>& tuple)
{
    return luavalue_detail::pushTupleElements(tuple, std::index_sequence_for<Args...>());
}

// Collects values under any key, not just 1 to n, in the order of the traversal, which Lua does
// not fix.
template<typename T>
bool luavalue_cast(int index, std::vector<T>& vec)
{
    if(!g_lua.isTable(index))
        return false;
    vec.clear();
    g_lua.pushNil();
    // The nil pushed above moves relative positions by one: a table at -1 is now at -2. Absolute
    // positions stay.
    const int tableIndex = index < 0 ? index - 1 : index;
    while(g_lua.next(tableIndex)) {
        // Values that the element's rule rejects are skipped.
        T value{};
        if(luavalue_cast(-1, value))
            vec.push_back(std::move(value));
        g_lua.pop();
    }
    return true;
}

// Held Lua functions

template<typename... Args>
void HeldLuaFunction<Args...>::operator()(const Args&... args) const
{
    // Once the Lua state is gone, a callback that is still held does nothing.
    if(!g_lua.getLuaState())
        return;
    constexpr bool isOnLog =
        std::is_same_v<std::tuple<Args...>, std::tuple<Fw::LogLevel, std::string, stdext::ticks_t>>;
    if constexpr(isOnLog) {
        // The report of this callback's own failure is not delivered to it again.
        const std::string& line = std::get<1>(std::tie(args...));
        if(heldluafunction_detail::takeOwnFailureReport(line))
            return;
    }
    try {
        g_lua.getWeakRef(m_weakRefId);
        if(!g_lua.isFunction())
            throw LuaException("attempt to call an expired lua function from C++,did you forget to hold a reference "
                               "for that function?",
                               0);
        const int numArgs = g_lua.polymorphicPush(args...);
        const int rets = g_lua.safeCall(numArgs, -1);
        g_lua.pop(rets);
    } catch(const LuaException& e) {
        const std::string message = stdext::format("lua function callback failed: %s", e.what());
        // Noted before the message is logged, because logging can call this same callback with
        // that very report.
        if constexpr(isOnLog)
            heldluafunction_detail::noteOwnFailureReport("ERROR: " + message);
        g_logger.error(message);
    }
}

// LuaInterface members

// The object checks are inline: one runs on every bound call that takes an object.
inline LuaInterface::ObjectBlock* LuaInterface::objectBlock(void* data, int index)
{
    // A light userdata has no length, so the size test leaves full userdata of a block's size.
    if(!data || lua_objlen(m_luaState, index) != sizeof(ObjectBlock))
        return nullptr;
    // The size test has to come first, as it ensures that the tag lies inside the userdata. The
    // tag is then recomputed from the block, so another library's userdata of equal size gives
    // null.
    auto* block = static_cast<ObjectBlock*>(data);
    return block->tag == objectTag(block) ? block : nullptr;
}

inline LuaInterface::ObjectBlock* LuaInterface::objectBlock(int index)
{
    return objectBlock(lua_touserdata(m_luaState, index), index);
}

inline bool LuaInterface::isObject(int index)
{
    return objectBlock(index) != nullptr;
}

// Takes no reference, so the pointer is good only while the userdata keeps the object; toObject
// returns a counted pointer. Null means either no engine object or one already collected.
inline LuaObject* LuaInterface::objectPointer(int index)
{
    const ObjectBlock* block = objectBlock(index);
    return block ? block->object : nullptr;
}

// The result says whether the argument is acceptable, not whether there is an object: nil gives
// true with a null object, the number 5 gives false.
inline bool LuaInterface::objectArgument(int index, LuaObject*& object)
{
    object = nullptr;
    void* data = lua_touserdata(m_luaState, index);
    if(!data)
        return nonObjectArgument(index);
    if(const ObjectBlock* block = objectBlock(data, index))
        object = block->object;
    return true;
}

template<class C, class B>
void LuaInterface::registerClass()
{
    registerClass(stdext::class_name<C>(), stdext::class_name<B>());
}

template<class C>
void LuaInterface::registerClassStaticFunction(const std::string& functionName, const LuaCppFunction& function)
{
    registerClassStaticFunction(stdext::class_name<C>(), functionName, function);
}

template<class C>
void LuaInterface::registerClassMemberFunction(const std::string& functionName, const LuaCppFunction& function)
{
    registerClassMemberFunction(stdext::class_name<C>(), functionName, function);
}

template<class C, typename F>
void LuaInterface::bindClassStaticFunction(const std::string& functionName, const F& function)
{
    luabinder::pushBoundFunction(function);
    setClassField(stdext::class_name<C>(), functionName);
}

template<class C, typename M>
void LuaInterface::bindClassMemberFunction(const std::string& functionName, M member)
{
    luabinder::pushBoundFunction(luabinder::make_mem_func(member));
    setClassField(stdext::class_name<C>(), functionName);
}

// Preferred over the template above for members that take the LuaInterface itself and work on its
// stack directly. D may be a base of C; the function is still registered under C's name.
template<class C, class D>
void LuaInterface::bindClassMemberFunction(const std::string& functionName, int (D::*member)(LuaInterface*))
{
    registerClassMemberFunction<C>(functionName, luabinder::bind_mem_fun<D>(member));
}

template<typename M, class C>
void LuaInterface::bindSingletonFunction(const std::string& globalName, const std::string& functionName, M member,
                                         C* instance)
{
    luabinder::pushBoundFunction(luabinder::make_mem_func_singleton(member, instance));
    setClassField(globalName, functionName);
}

template<typename F>
void LuaInterface::bindGlobalFunction(const std::string& functionName, const F& function)
{
    luabinder::pushBoundFunction(function);
    setGlobal(functionName);
}

template<typename T>
T LuaInterface::castValue(int index)
{
    T value{};
    if(!luavalue_cast(index, value)) {
        // The names are composed on this path only.
        value = T{};
        throw LuaBadValueCastException(typeName(index), stdext::class_name<T>());
    }
    return value;
}

template<typename T>
T LuaInterface::popValue()
{
    // A failed cast throws before the pop, so the value is then still on the stack.
    T value = castValue<T>(-1);
    pop(1);
    return value;
}

// Returns the number of Lua values, not of arguments: a tuple of two numbers counts as 2, and an
// empty argument list gives 0.
template<typename... T>
int LuaInterface::polymorphicPush(const T&... values)
{
    return (0 + ... + push_luavalue(values));
}

template<typename R, typename... T>
R LuaInterface::callGlobalField(const std::string& global, const std::string& field, const T&... args)
{
    getGlobalField(global, field);
    return callTop<R>(args...);
}

template<typename R, typename... T>
R LuaInterface::callTop(const T&... args)
{
    // A missing function is not an error: the caller gets a default value, the same as from a
    // function that returns nothing.
    if(isNil()) {
        pop();
        if constexpr(!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    const int numArgs = polymorphicPush(args...);
    const int rets = signalCall(numArgs, -1);
    if constexpr(std::is_void_v<R>) {
        pop(rets);
    } else {
        R result{};
        if(rets > 0) {
            // Every result is requested and the last one is on top: a function returning 1, 2
            // gives 2 here, and both are popped.
            result = castValue<R>(-1);
            pop(rets);
        }
        return result;
    }
}
