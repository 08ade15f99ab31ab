/* A small native module for the tests: a function, and a userdata with a metatable of its own. */
#include <lauxlib.h>
#include <lua.h>
#include <string.h>

static int zxnative_sum(lua_State* L)
{
    lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
    return 1;
}

/* Reads a global through the registry's global table: the value is only there when the module
   works on the very state the engine created. */
static int zxnative_global(lua_State* L)
{
    lua_getglobal(L, luaL_checkstring(L, 1));
    return 1;
}

static int zxnative_newbox(lua_State* L)
{
    double* box = (double*)lua_newuserdata(L, sizeof(double*));
    *box = 42;
    luaL_newmetatable(L, "zxnative.box");
    lua_setmetatable(L, -2);
    return 1;
}

/* A userdata with the same bytes and metatable as the one given: a block moved or forged. */
static int zxnative_copy(lua_State* L)
{
    const size_t size = lua_objlen(L, 1);
    void* copy;
    luaL_checktype(L, 1, LUA_TUSERDATA);
    copy = lua_newuserdata(L, size);
    memcpy(copy, lua_touserdata(L, 1), size);
    if(lua_getmetatable(L, 1))
        lua_setmetatable(L, -2);
    return 1;
}

static const luaL_Reg zxnative_functions[] = {
    {"sum", zxnative_sum},
    {"global", zxnative_global},
    {"newbox", zxnative_newbox},
    {"copy", zxnative_copy},
    {NULL, NULL},
};

int luaopen_zxnative(lua_State* L)
{
    luaL_register(L, "zxnative", zxnative_functions);
    return 1;
}
