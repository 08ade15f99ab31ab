#pragma once

// The binder's templates: typed function objects around engine functions and the call wrapper
// that turns one into a LuaCppFunction. Included by luainterface.h after the LuaInterface
// class; include that header, not this one.

#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <framework/lua/declarations.h>
#include <framework/lua/luaexception.h>
#include <framework/stdext/shared_object.h>

namespace luabinder {

template<typename T>
using plain_t = std::remove_cv_t<std::remove_reference_t<T>>;

/// Fills elements K, K-1, ..., 1 of the tuple, in that order, from the values at stack indices
/// K, K-1, ..., 1 (the stack holds exactly the arguments).
template<int K, typename Tuple>
void castArguments(Tuple& tuple, LuaInterface* lua)
{
    if constexpr(K > 0) {
        using T = std::tuple_element_t<K - 1, Tuple>;
        std::get<K - 1>(tuple) = lua->template castValue<T>(K);
        castArguments<K - 1>(tuple, lua);
    }
}

/// Pushes a result and returns how many values it pushed.
template<typename R>
int pushResult(LuaInterface* lua, const R& result)
{
    return lua->polymorphicPush(result);
}

/// The call wrapper: fits the stack to the arity, unpacks the arguments last first, empties the
/// stack, calls the typed function and pushes its result.
template<typename Ret, typename F, typename Tuple>
class bind_fun_specializer
{
public:
    explicit bind_fun_specializer(const F& f) : m_f(f) {}

    int operator()(LuaInterface* lua)
    {
        constexpr int N = static_cast<int>(std::tuple_size_v<Tuple>);
        lua->fitStack(N);
        Tuple args{};
        castArguments<N>(args, lua);
        if constexpr(N > 0)
            lua->fitStack(0);
        if constexpr(std::is_void_v<Ret>) {
            std::apply(m_f, args);
            return 0;
        } else {
            // A reference result is copied first: Lua never shares the engine's value.
            const Ret result = std::apply(m_f, args);
            return pushResult(lua, result);
        }
    }

private:
    F m_f;
};

template<typename Ret, typename F, typename... Args>
LuaCppFunction make_bind_fun(const F& f, std::tuple<Args...>*)
{
    return bind_fun_specializer<plain_t<Ret>, F, std::tuple<plain_t<Args>...>>(f);
}

// Signature of a function object's call operator.
template<typename F>
struct callable_traits : callable_traits<decltype(&F::operator())>
{
};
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
constexpr bool is_lua_cpp_function = std::is_same_v<typename callable_traits<F>::args, std::tuple<LuaInterface*>> &&
                                     std::is_same_v<typename callable_traits<F>::result, int>;

/// The call wrapper of a function pointer or a function object. One that already takes the
/// LuaInterface and returns a result count is a LuaCppFunction as it is.
template<typename F>
LuaCppFunction bind_fun(const F& f)
{
    using Fn = std::decay_t<F>;
    if constexpr(is_lua_cpp_function<Fn>) {
        return LuaCppFunction(f);
    } else {
        using traits = callable_traits<Fn>;
        return make_bind_fun<typename traits::result>(Fn(f), static_cast<typename traits::args*>(nullptr));
    }
}

[[noreturn]] void throwNilObject();

/// The object as a T, or null when its class is not T nor derived from it. Whether a dynamic
/// class is a T is found once (dynamic_cast) and then read from a small table by the class's
/// type_info, so that the usual call costs a static cast.
template<class T, class Object = LuaObject>
T* objectCast(Object* object)
{
    if(!object)
        return nullptr;
    struct Known {
        const std::type_info* type = nullptr;
        bool isT = false;
    };
    static Known known[8];
    const std::type_info& type = typeid(*object);
    Known& slot = known[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % 8];
    if(slot.type != &type) {
        slot.type = &type;
        slot.isT = dynamic_cast<T*>(object) != nullptr;
    }
    return slot.isT ? static_cast<T*>(object) : nullptr;
}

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
