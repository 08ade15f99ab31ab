#pragma once

// The binder's templates: typed function objects around engine functions and the native
// functions that call them. Included by luainterface.h after the LuaInterface
// class; include that header, not this one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

// By its full path: some users include the binding headers without linking the Lua runtime.
#include <lua5.1/lua.hpp>

#include <framework/lua/declarations.h>
#include <framework/lua/luaexception.h>
#include <framework/stdext/shared_object.h>

namespace luabinder {

template<typename T>
using plain_t = std::remove_cv_t<std::remove_reference_t<T>>;

// Signature of a function object's call operator.
template<typename F>
struct callable_traits : callable_traits<decltype(&F::operator())>
{};
template<typename C, typename R, typename... Args>
struct callable_traits<R (C::*)(Args...) const>
{
    using result = R;
    using args = std::tuple<Args...>;
};
template<typename C, typename R, typename... Args>
struct callable_traits<R (C::*)(Args...)>
{
    using result = R;
    using args = std::tuple<Args...>;
};
template<typename R, typename... Args>
struct callable_traits<R (*)(Args...)>
{
    using result = R;
    using args = std::tuple<Args...>;
};
template<typename R, typename... Args>
struct callable_traits<std::function<R(Args...)>>
{
    using result = R;
    using args = std::tuple<Args...>;
};

template<typename F>
constexpr bool is_lua_cpp_function = std::is_same_v<typename callable_traits<F>::args, std::tuple<LuaInterface*>>&&
    std::is_same_v<typename callable_traits<F>::result, int>;

// Typed native functions: one lua_CFunction per bound signature, reading the stack in place.
// The callable lives in the closure's upvalue, a userdata of a destroy function and the callable.

/// Bytes before the callable in a bound function's userdata (its destroy function).
inline constexpr int kBoundHeaderSize = sizeof(void (*)(void*));

/// The object as a T, or null when its class is not T nor derived from it. An object of class
/// T itself is known by its type_info's address; for another dynamic class, whether it is a T
/// is found once (dynamic_cast) and then read from a small table by the class's type_info, so
/// that the usual call costs a static cast.
template<class T, class Object = LuaObject>
T* objectCast(Object* object)
{
    if(!object)
        return nullptr;
    struct Known
    {
        const std::type_info* type = nullptr;
        bool isT = false;
    };
    static Known known[8];
    const std::type_info& type = typeid(*object);
    if(&type == &typeid(T))
        return static_cast<T*>(object);
    Known& slot = known[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % 8];
    if(slot.type != &type) {
        slot.type = &type;
        slot.isT = dynamic_cast<T*>(object) != nullptr;
    }
    return slot.isT ? static_cast<T*>(object) : nullptr;
}

template<typename T>
struct object_class
{
    using type = void;
};
template<typename C>
struct object_class<stdext::shared_object_ptr<C>>
{
    using type = C;
};

/// An argument by its cast rule (which also names a rejected value), the stack first fitted so
/// that a missing argument is nil.
template<typename T>
[[gnu::noinline]] T castArgument(lua_State* L, int index)
{
    if(index > lua_gettop(L))
        lua_settop(L, index);
    return g_lua.castValue<T>(index);
}

/// An argument read in place: numbers, booleans, text and engine objects inline, the rest by
/// castArgument. A missing argument reads as none, which every inline read either takes as
/// nil or hands to castArgument.
template<typename T>
[[gnu::always_inline]] inline T readArgument(lua_State* L, int index)
{
    // A zero may also be a rejected value: the cast rule decides that one.
    if constexpr(std::is_same_v<T, int>) {
        if(const int value = static_cast<int>(lua_tointeger(L, index)))
            return value;
    } else if constexpr(std::is_same_v<T, double>) {
        if(const double value = lua_tonumber(L, index); value != 0)
            return value;
    } else if constexpr(std::is_same_v<T, bool>) {
        return lua_toboolean(L, index) != 0;
    } else if constexpr(std::is_same_v<T, std::string>) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return text ? std::string(text, length) : std::string();
    } else if constexpr(std::is_base_of_v<LuaObject, typename object_class<T>::type>) {
        using C = typename object_class<T>::type;
        LuaObject* object = nullptr;
        if(g_lua.objectArgument(index, object)) {
            if constexpr(std::is_same_v<C, LuaObject>)
                return T(object);
            else
                return T(objectCast<C>(object));
        }
    }
    return castArgument<T>(L, index);
}

template<typename R>
int pushReturn(lua_State* L, const R& result)
{
    if constexpr(std::is_same_v<R, int>)
        lua_pushinteger(L, result);
    else if constexpr(std::is_same_v<R, bool>)
        lua_pushboolean(L, result);
    else if constexpr(std::is_same_v<R, double>)
        lua_pushnumber(L, result);
    else
        return g_lua.polymorphicPush(result);
    return 1;
}

template<typename F>
F& boundCallable(void* data)
{
    return *std::launder(reinterpret_cast<F*>(static_cast<char*>(data) + kBoundHeaderSize));
}

// Where a trampoline finds its callable. Reading the closure's upvalue is an API call that
// costs as much as the rest of a small call's own work, so only callables with state read it.
template<typename F>
struct UpvalueCallable
{
    [[gnu::always_inline]] static F& get(lua_State* L)
    {
        return boundCallable<F>(lua_touserdata(L, lua_upvalueindex(1)));
    }
};

/// A callable without state (a lambda without captures) is made where it is called.
template<typename F>
struct StatelessCallable
{
    [[gnu::always_inline]] static F get(lua_State*) { return F{}; }
};

inline constexpr std::size_t kPointerSlots = 8;

/// Function pointers of one type: the first kPointerSlots distinct ones bound each get a
/// trampoline of their own that reads the pointer from a static; any further ones read it from
/// the upvalue. A pointer bound again finds its slot again.
template<typename F>
struct PointerSlots
{
    static inline F pointers[kPointerSlots] = {};

    template<std::size_t K>
    struct Slot
    {
        [[gnu::always_inline]] static F get(lua_State*) { return pointers[K]; }
    };

    /// The pointer's slot, taken when it has none; kPointerSlots when none is left (or the
    /// pointer is null, which must never take one).
    static std::size_t slotOf(F f)
    {
        if(!f)
            return kPointerSlots;
        for(std::size_t k = 0; k < kPointerSlots; ++k) {
            if(!pointers[k])
                pointers[k] = f;
            if(pointers[k] == f)
                return k;
        }
        return kPointerSlots;
    }
};

/// The trampoline of a bound function: the same steps as pushCppFunction's (the coroutine's
/// stack, the call depth, failures as Lua errors raised once no engine object is live), with
/// the arguments read last first (missing ones as nil, surplus ones never read). They stay on
/// the stack below whatever the call pushes; the results are the values it pushes last.
template<typename Source, typename Ret, typename... Args>
struct BoundCall
{
    static int run(lua_State* L)
    {
        lua_State* const outer = g_lua.enterCppCall(L);
        int numRets = 0;
        const auto call = [L]() __attribute__((always_inline))
        {
            return apply(L, std::index_sequence_for<Args...>());
        };
        if(!g_lua.guardCppCall(call, numRets))
            g_lua.raiseCppCallFailure(L, outer);
        g_lua.leaveCppCall(outer);
        return numRets;
    }

    // Inlined into run with the guard: the call layers cost as much as the work itself.
    template<std::size_t... I>
    [[gnu::always_inline]] static int apply(lua_State* L, std::index_sequence<I...>)
    {
        using Tuple = std::tuple<Args...>;
        constexpr int N = static_cast<int>(sizeof...(Args));
        // Missing arguments read as nil (see readArgument), within the stack space that Lua
        // guarantees a native function; extra ones are never read.
        if constexpr(N > LUA_MINSTACK) {
            if(lua_gettop(L) < N)
                lua_settop(L, N);
        }
        Tuple args{};
        ((std::get<N - 1 - I>(args) = readArgument<std::tuple_element_t<N - 1 - I, Tuple>>(L, static_cast<int>(N - I))),
         ...);
        return callWith(L, Source::get(L), args);
    }

    template<typename G, typename Tuple>
    [[gnu::always_inline]] static int callWith(lua_State* L, G&& f, Tuple& args)
    {
        if constexpr(std::is_void_v<Ret>) {
            std::apply(f, args);
            return 0;
        } else {
            // A reference result is copied first: Lua never shares the engine's value.
            const Ret result = std::apply(f, args);
            return pushReturn(L, result);
        }
    }
};

template<typename F, typename Ret, typename... Args, std::size_t... K>
lua_CFunction pointerRun(F f, std::index_sequence<K...>)
{
    static constexpr lua_CFunction slotted[] = {
        &BoundCall<typename PointerSlots<F>::template Slot<K>, Ret, Args...>::run...};
    const std::size_t slot = PointerSlots<F>::slotOf(f);
    return slot < kPointerSlots ? slotted[slot] : &BoundCall<UpvalueCallable<F>, Ret, Args...>::run;
}

/// The trampoline for the callable f.
template<typename F, typename Ret, typename... Args>
lua_CFunction boundRun(const F& f, std::tuple<Args...>*)
{
    if constexpr(std::is_empty_v<F> && std::is_default_constructible_v<F>)
        return &BoundCall<StatelessCallable<F>, plain_t<Ret>, plain_t<Args>...>::run;
    else if constexpr(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>)
        return pointerRun<F, plain_t<Ret>, plain_t<Args>...>(f, std::make_index_sequence<kPointerSlots>());
    else
        return &BoundCall<UpvalueCallable<F>, plain_t<Ret>, plain_t<Args>...>::run;
}

/// Pushes the native function of a function pointer or a function object. One that already
/// takes the LuaInterface and returns a result count goes through pushCppFunction as it is.
template<typename F>
void pushBoundFunction(const F& f)
{
    using Fn = std::decay_t<F>;
    if constexpr(is_lua_cpp_function<Fn>) {
        g_lua.pushCppFunction(LuaCppFunction(f));
    } else {
        static_assert(alignof(Fn) <= kBoundHeaderSize, "the callable must fit the userdata's alignment");
        using traits = callable_traits<Fn>;
        void* data = g_lua.newBoundFunctionData(static_cast<int>(sizeof(Fn)));
        new (static_cast<char*>(data) + kBoundHeaderSize) Fn(f);
        *static_cast<void (**)(void*)>(data) = [](void* p) { boundCallable<Fn>(p).~Fn(); };
        lua_pushcclosure(g_lua.getLuaState(),
                         boundRun<Fn, typename traits::result>(f, static_cast<typename traits::args*>(nullptr)), 1);
    }
}

[[noreturn]] void throwNilObject();

/// The member form: the object first, as a counted pointer to the member's declaring class.
template<typename R, typename C, typename M, typename... Args>
class mem_func
{
public:
    explicit mem_func(M member) : m_member(member) {}

    R operator()(const stdext::shared_object_ptr<C>& obj, const plain_t<Args>&... args) const
    {
        C* object = obj.get();
        if(!object)
            throwNilObject();
        return (object->*m_member)(args...);
    }

private:
    M m_member;
};

template<typename R, typename C, typename... Args>
auto make_mem_func(R (C::*f)(Args...))
{
    return mem_func<R, C, R (C::*)(Args...), Args...>(f);
}
template<typename R, typename C, typename... Args>
auto make_mem_func(R (C::*f)(Args...) const)
{
    return mem_func<R, C, R (C::*)(Args...) const, Args...>(f);
}

/// The singleton form: calls the member on the instance fixed at registration.
template<typename R, typename C, typename M, typename... Args>
class mem_func_singleton
{
public:
    mem_func_singleton(M member, C* instance) : m_member(member), m_instance(instance) {}

    R operator()(const plain_t<Args>&... args) const { return (m_instance->*m_member)(args...); }

private:
    M m_member;
    C* m_instance;
};

// The instance may be of a class derived from the member's (g_app and the members of its base).
template<typename R, typename C, typename... Args, typename I>
auto make_mem_func_singleton(R (C::*f)(Args...), I* instance)
{
    return mem_func_singleton<R, C, R (C::*)(Args...), Args...>(f, static_cast<C*>(instance));
}
template<typename R, typename C, typename... Args, typename I>
auto make_mem_func_singleton(R (C::*f)(Args...) const, I* instance)
{
    return mem_func_singleton<R, C, R (C::*)(Args...) const, Args...>(f, static_cast<C*>(instance));
}

/// The stack-managing form: the object at index 1 is taken off the stack and the member reads
/// its own arguments and pushes its own results.
template<typename C>
LuaCppFunction bind_mem_fun(int (C::*f)(LuaInterface*))
{
    return [f](LuaInterface* lua) -> int {
        const auto obj = lua->template castValue<stdext::shared_object_ptr<C>>(1);
        lua->remove(1);
        C* object = obj.get();
        if(!object)
            throwNilObject();
        return (object->*f)(lua);
    };
}

} // namespace luabinder
