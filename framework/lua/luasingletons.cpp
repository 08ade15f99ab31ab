// The Lua binding core's program-wide object, in its construction order (see singletonorder.h).
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/lua/luainterface.h>

LuaInterface g_lua ZX_SINGLETON_ORDER(Lua);
static SingletonMark s_luaMark ZX_SINGLETON_ORDER(Lua)("g_lua");
