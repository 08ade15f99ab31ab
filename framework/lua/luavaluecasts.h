#pragma once

// Conversions between engine values and Lua values. push_luavalue pushes a value's Lua form
// and returns how many values it pushed; luavalue_cast reads the value at a stack index and
// returns whether it had an acceptable form (it never throws for a wrong form).
//
// Included by luainterface.h after the LuaInterface class; include that header, not this one.

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <framework/lua/declarations.h>
#include <framework/lua/heldluafunction.h>
#include <framework/qzml/qzmldeclarations.h>
#include <framework/stdext/color.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/types.h>

// Booleans, numbers and text.
int push_luavalue(bool b);
int push_luavalue(int i);
int push_luavalue(double d);
int push_luavalue(const std::string& str);
int push_luavalue(const char* cstr);
int push_luavalue(const LuaCppFunction& func);

bool luavalue_cast(int index, bool& b);
bool luavalue_cast(int index, int& i);
bool luavalue_cast(int index, double& d);
bool luavalue_cast(int index, std::string& str);

// Value types.
int push_luavalue(const Color& color);
int push_luavalue(const Rect& rect);
int push_luavalue(const Point& point);
int push_luavalue(const Size& size);
bool luavalue_cast(int index, Color& color);
bool luavalue_cast(int index, Rect& rect);
bool luavalue_cast(int index, Point& point);
bool luavalue_cast(int index, Size& size);

// Markup trees: a node as a table of its children, a table as a new tree.
int push_luavalue(const QZMLNodePtr& node);
bool luavalue_cast(int index, QZMLNodePtr& node);

bool luavalue_cast(int index, LuaObjectPtr& obj);

namespace luavalue_detail {

template<typename T>
using plain = std::remove_cv_t<std::remove_reference_t<T>>;

// Integers up to 32 bits (other than unsigned 32-bit) and enumerations travel by the integer
// rule; unsigned 32-bit and 64-bit integers by the number rule.
template<typename T>
constexpr bool byIntegerRule = (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4 &&
                                !(std::is_unsigned_v<T> && sizeof(T) == 4)) ||
                               std::is_enum_v<T>;

template<typename T>
constexpr bool byNumberRule = std::is_integral_v<T> && !std::is_same_v<T, bool> && !byIntegerRule<T>;

// Truncation toward zero into 64 bits; values outside the range give 0 (the low bits of the
// processor's own "indefinite" result) instead of undefined behaviour.
inline int64 truncateToInt64(double d)
{
    if(!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
        return 0;
    return static_cast<int64>(d);
}

inline uint64 truncateToUInt64(double d)
{
    if(d >= 0 && d < 18446744073709551616.0)
        return static_cast<uint64>(d);
    return static_cast<uint64>(truncateToInt64(d));
}

} // namespace luavalue_detail

// Integers other than int, and enumerations.
template<typename T>
std::enable_if_t<luavalue_detail::byIntegerRule<T> && !std::is_same_v<T, int>, int> push_luavalue(T v)
{
    return push_luavalue(static_cast<int>(v));
}

template<typename T>
std::enable_if_t<luavalue_detail::byNumberRule<T>, int> push_luavalue(T v)
{
    return push_luavalue(static_cast<double>(v));
}

template<typename T>
std::enable_if_t<std::is_same_v<T, float>, int> push_luavalue(T v)
{
    return push_luavalue(static_cast<double>(v));
}

template<typename T>
std::enable_if_t<luavalue_detail::byIntegerRule<T> && !std::is_same_v<T, int>, bool> luavalue_cast(int index, T& v)
{
    int i = 0;
    if(!luavalue_cast(index, i))
        return false;
    v = static_cast<T>(i);
    return true;
}

template<typename T>
std::enable_if_t<luavalue_detail::byNumberRule<T>, bool> luavalue_cast(int index, T& v)
{
    double d = 0;
    if(!luavalue_cast(index, d))
        return false;
    if constexpr(std::is_unsigned_v<T> && sizeof(T) == 8)
        v = luavalue_detail::truncateToUInt64(d);
    else
        v = static_cast<T>(luavalue_detail::truncateToInt64(d));
    return true;
}

template<typename T>
std::enable_if_t<std::is_same_v<T, float>, bool> luavalue_cast(int index, T& v)
{
    double d = 0;
    if(!luavalue_cast(index, d))
        return false;
    // Out of the float range gives the infinity of that sign, as the conversion would on IEEE.
    if(d > std::numeric_limits<float>::max())
        v = std::numeric_limits<float>::infinity();
    else if(d < -std::numeric_limits<float>::max())
        v = -std::numeric_limits<float>::infinity();
    else
        v = static_cast<float>(d);
    return true;
}

// Objects.
template<typename T>
std::enable_if_t<std::is_base_of_v<LuaObject, T>, int> push_luavalue(const stdext::shared_object_ptr<T>& obj);

template<typename T>
std::enable_if_t<std::is_base_of_v<LuaObject, T> && !std::is_same_v<T, LuaObject>, bool>
luavalue_cast(int index, stdext::shared_object_ptr<T>& ptr);

// Functions held by the engine (weakly).
template<typename... Args>
bool luavalue_cast(int index, std::function<void(Args...)>& func);

// Sequences and maps.
template<typename T>
int push_luavalue(const std::vector<T>& vec);
template<typename T>
int push_luavalue(const std::deque<T>& vec);
template<typename T>
int push_luavalue(const std::list<T>& vec);
template<typename K, typename V>
int push_luavalue(const std::map<K, V>& map);
template<typename... Args>
int push_luavalue(const std::tuple<Args...>& tuple);

template<typename T>
bool luavalue_cast(int index, std::vector<T>& vec);
