/*
 * Sets up and closes the Lua state and wraps the Lua C API in the stack operations that the rest
 * of the binding builds on. init creates the state, keeps a reference to the main globals and
 * installs the callbacks through which the logger and the resource manager query Lua;
 * closeLuaState takes them out again. Values travel over the stack of m_luaState, which
 * enterCppCall switches to a coroutine's own stack during a native call. The wrappers that store
 * into a table also advance m_generation, so that kept look-ups are known to be stale.
 */
#include <framework/lua/luainterface.h>

#include <thread>

#include <lua.hpp>

extern "C" {
#include <lua-bit32.h>
}

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luaobject.h>
#include <framework/lua/luaobjectbindings.h>


void LuaInterface::init()
{
    createLuaState();

    // Keep the globals of the main thread so that sandboxed module loading can restore them.
    pushThread();
    // The environment of a thread value is its table of globals. ref() pops and keeps that table,
    // so the pop() after it removes the thread.
    getEnv();
    m_globalEnvRef = ref();
    pop();

    registerLuaObjectClass(this);

    // Relative virtual paths are taken from the directory of the running script.
    g_resources.setScriptDirectoryProvider([] { return g_lua.getCurrentSourcePath(0); });
    // The logger may run on any thread; only the main thread may look at the Lua state.
    const std::thread::id mainThread = std::this_thread::get_id();
    g_logger.setScriptTracebackHook([mainThread] {
        // Depth 0 means that no call entered through enterCppCall is running, so the hook gives
        // empty text.
        if(std::this_thread::get_id() != mainThread || g_lua.getCppCallDepth() == 0)
            return std::string();
        return g_lua.traceback("", 1);
    });
}

void LuaInterface::createLuaState()
{
    m_luaState = luaL_newstate();
    if(!m_luaState) {
        g_logger.fatal("Unable to create lua state");
        return;
    }
    m_cppCallDepth = 0;
    m_nextWeakRefId = 0;
    newObjectTagSecret();

    luaL_openlibs(m_luaState);
    // luaopen_bit32 only returns its table; the global and the loaded entry are ours to set.
    lua_pushcfunction(m_luaState, luaopen_bit32);
    lua_call(m_luaState, 0, 1);
    lua_getglobal(m_luaState, "package");
    lua_getfield(m_luaState, -1, "loaded");
    // Stack: bit32, package, loaded, so -3 is the bit32 table. The copy goes into loaded, the pop
    // of two drops loaded and package, and the original is left for lua_setglobal.
    lua_pushvalue(m_luaState, -3);
    lua_setfield(m_luaState, -2, "bit32");
    lua_pop(m_luaState, 2);
    lua_setglobal(m_luaState, "bit32");

    // Weak table: values are weak, so an entry reads nil once its value was collected.
    newTable();
    newTable();
    pushString("v");
    setField("__mode");
    setMetatable(-2);
    m_weakTableRef = ref();

    resetLookupCaches();

    installScriptFunctions();
}

void LuaInterface::closeLuaState()
{
    if(!m_luaState)
        return;
    // lua_close runs the remaining finalisers, which work through g_lua, so m_luaState is cleared
    // only afterwards. From then on unref ignores late releases.
    lua_close(m_luaState);
    m_luaState = nullptr;
    advanceGeneration();
    resetLookupCaches();
    LuaObject::clearMetatableCache();
    g_logger.setScriptTracebackHook(nullptr);
    g_resources.setScriptDirectoryProvider(nullptr);
}

void LuaInterface::collectGarbage()
{
    if(m_collecting || !m_luaState)
        return;
    m_collecting = true;
    // A userdata with "__gc" is finalised in one cycle and its memory freed in a later one, hence
    // two collections.
    lua_gc(m_luaState, LUA_GCCOLLECT, 0);
    lua_gc(m_luaState, LUA_GCCOLLECT, 0);
    m_collecting = false;
}

// References

int LuaInterface::ref()
{
    return luaL_ref(m_luaState, LUA_REGISTRYINDEX);
}

// Pops the top value and files it under an id without keeping it alive: getWeakRef pushes nil once
// the value was collected.
int LuaInterface::weakRef()
{
    // Ids wrap; an id whose entry still holds a live value is skipped so that a wrapped counter
    // never replaces a function that the engine still holds.
    getRef(m_weakTableRef);
    for(int tries = 0; tries < 16; ++tries) {
        // Wraps before the increment could overflow an int: after 0x7FFFFFFE comes 0.
        m_nextWeakRefId = m_nextWeakRefId == 0x7FFFFFFE ? 0 : m_nextWeakRefId + 1;
        rawGeti(m_nextWeakRefId);
        const bool taken = !isNil();
        pop();
        if(!taken)
            break;
    }
    // Stack: value, weak table. Swapping them puts the value on top for rawSeti and leaves the
    // table for the last pop.
    insert(-2);
    rawSeti(m_nextWeakRefId);
    pop();
    return m_nextWeakRefId;
}

void LuaInterface::unref(int ref)
{
    // Negative values are Lua's markers for "no reference" and nil, which own no registry slot.
    if(ref >= 0 && m_luaState)
        luaL_unref(m_luaState, LUA_REGISTRYINDEX, ref);
}

void LuaInterface::getRef(int ref)
{
    lua_rawgeti(m_luaState, LUA_REGISTRYINDEX, ref);
}

void LuaInterface::getWeakRef(int weakRef)
{
    getRef(m_weakTableRef);
    rawGeti(weakRef);
    remove(-2);
}

// Environments

int LuaInterface::newSandboxEnv()
{
    // Stack: environment, metatable. Reads of missing names fall through to the main globals,
    // while new globals stay in the environment. The caller owns the returned reference and
    // releases it with unref.
    newTable();
    newTable();
    getRef(m_globalEnvRef);
    setField("__index");
    setMetatable();
    return ref();
}

// Replaces the globals table of the current thread, so getGlobal, setGlobal and chunks loaded
// later use it. Functions that already exist keep their own environment.
void LuaInterface::setGlobalEnvironment(int env)
{
    pushThread();
    getRef(env);
    setEnv();
    pop();
}

void LuaInterface::clearTable(int index)
{
    // Lua allows clearing fields that exist while traversing, so each key is cleared in turn.
    pushNil();
    // The index must be relative to the top. For -1, the table is at -2 under the key, and at -4
    // (index - 3) once the key copy and nil are pushed. rawSet pops those two, leaving the key for
    // the next step.
    while(next(index - 1)) {
        pop();
        pushValue();
        pushNil();
        rawSet(index - 3);
    }
}

// Globals

void LuaInterface::getGlobal(const std::string& key)
{
    lua_getglobal(m_luaState, key.c_str());
}

// Leaves exactly one value on the stack on each path, so the caller pops once whatever the result.
bool LuaInterface::getGlobalField(const std::string& globalKey, const std::string& key)
{
    getGlobal(globalKey);
    if(isNil())
        return true;
    if(!isIndexable()) {
        g_logger.error("unable to read field '" + key + "' of global '" + globalKey + "', a " + typeName() + " value");
        pop();
        pushNil();
        return false;
    }
    getField(key);
    remove(-2);
    return true;
}

bool LuaInterface::isIndexable(int index)
{
    // Strings pass the metatable test below, since the string library gives them a metatable with
    // "__index".
    if(isTable(index))
        return true;
    // Other values can be indexed only through a metatable with "__index"; anything else
    // would raise a Lua error outside any protected call.
    if(!getMetatable(index))
        return false;
    getField("__index");
    const bool indexable = !isNil();
    pop(2);
    return indexable;
}

void LuaInterface::setGlobal(const std::string& key)
{
    lua_setglobal(m_luaState, key.c_str());
    advanceGeneration();
}

// Stack

int LuaInterface::stackSize()
{
    return lua_gettop(m_luaState);
}

void LuaInterface::fitStack(int n)
{
    lua_settop(m_luaState, n);
}

void LuaInterface::pop(int n)
{
    // A negative count must not reach lua_pop: -1 would turn into lua_settop(L, 0) and empty the
    // frame.
    if(n > 0)
        lua_pop(m_luaState, n);
}

void LuaInterface::insert(int index)
{
    lua_insert(m_luaState, index);
}
void LuaInterface::remove(int index)
{
    lua_remove(m_luaState, index);
}
void LuaInterface::pushValue(int index)
{
    lua_pushvalue(m_luaState, index);
}
bool LuaInterface::next(int index)
{
    // Replaces the key on top with the next key and value; at the end it pops the key and pushes
    // nothing.
    return lua_next(m_luaState, index) != 0;
}

void LuaInterface::pushNil()
{
    lua_pushnil(m_luaState);
}
void LuaInterface::pushInteger(long v)
{
    lua_pushinteger(m_luaState, v);
}
void LuaInterface::pushNumber(double v)
{
    lua_pushnumber(m_luaState, v);
}
void LuaInterface::pushBoolean(bool v)
{
    lua_pushboolean(m_luaState, v);
}
void LuaInterface::pushCString(const char* v)
{
    lua_pushstring(m_luaState, v);
}
void LuaInterface::pushString(const std::string& v)
{
    // The explicit length keeps embedded zero bytes, where pushCString stops at the first one.
    lua_pushlstring(m_luaState, v.data(), v.length());
}
void LuaInterface::pushLightUserdata(void* pointer)
{
    lua_pushlightuserdata(m_luaState, pointer);
}
void LuaInterface::pushThread()
{
    lua_pushthread(m_luaState);
}

bool LuaInterface::isNil(int index)
{
    return lua_isnil(m_luaState, index);
}
bool LuaInterface::isBoolean(int index)
{
    return lua_isboolean(m_luaState, index);
}
bool LuaInterface::isNumber(int index)
{
    // Also true for a string that converts to a number; isString is likewise true for numbers.
    return lua_isnumber(m_luaState, index);
}
bool LuaInterface::isString(int index)
{
    return lua_isstring(m_luaState, index);
}
bool LuaInterface::isTable(int index)
{
    return lua_istable(m_luaState, index);
}
bool LuaInterface::isFunction(int index)
{
    return lua_isfunction(m_luaState, index);
}
bool LuaInterface::isCFunction(int index)
{
    return lua_iscfunction(m_luaState, index);
}
bool LuaInterface::isUserdata(int index)
{
    return lua_isuserdata(m_luaState, index);
}

bool LuaInterface::toBoolean(int index)
{
    return lua_toboolean(m_luaState, index) != 0;
}
int LuaInterface::toInteger(int index)
{
    return static_cast<int>(lua_tointeger(m_luaState, index));
}
double LuaInterface::toNumber(int index)
{
    return lua_tonumber(m_luaState, index);
}
void* LuaInterface::toUserdata(int index)
{
    return lua_touserdata(m_luaState, index);
}

std::string LuaInterface::toString(int index)
{
    size_t length = 0;
    // Converts a number to a string in place on the stack, so don't use this on a key during
    // next(): the changed key would confuse the traversal.
    const char* text = lua_tolstring(m_luaState, index, &length);
    return text ? std::string(text, length) : std::string();
}

std::string LuaInterface::typeName(int index)
{
    return lua_typename(m_luaState, lua_type(m_luaState, index));
}

// The pops read nothing from an empty frame (a native function called without arguments).
int LuaInterface::popInteger()
{
    if(stackSize() == 0)
        return 0;
    const int v = toInteger();
    pop();
    return v;
}

std::string LuaInterface::popString()
{
    if(stackSize() == 0)
        return std::string();
    std::string v = toString();
    pop();
    return v;
}

void LuaInterface::getField(const char* key, int index)
{
    // May run an "__index" metamethod, as getTable may; the raw variants bypass metamethods.
    lua_getfield(m_luaState, index, key);
}
void LuaInterface::setField(const char* key, int index)
{
    lua_setfield(m_luaState, index, key);
    advanceGeneration();
}
void LuaInterface::getTable(int index)
{
    lua_gettable(m_luaState, index);
}
void LuaInterface::setTable(int index)
{
    lua_settable(m_luaState, index);
    advanceGeneration();
}
void LuaInterface::rawGet(int index)
{
    lua_rawget(m_luaState, index);
}
void LuaInterface::rawGeti(int n, int index)
{
    lua_rawgeti(m_luaState, index, n);
}
void LuaInterface::rawSet(int index)
{
    lua_rawset(m_luaState, index);
    advanceGeneration();
}
void LuaInterface::rawSeti(int n, int index)
{
    lua_rawseti(m_luaState, index, n);
    advanceGeneration();
}
void LuaInterface::newTable()
{
    lua_createtable(m_luaState, 0, 0);
}
void LuaInterface::createTable(int narr, int nrec)
{
    lua_createtable(m_luaState, narr, nrec);
}
void* LuaInterface::newUserdata(int size)
{
    // Lua owns the block and frees it after collection, so the value must stay reachable from Lua
    // while the pointer is used.
    return lua_newuserdata(m_luaState, static_cast<size_t>(size));
}
bool LuaInterface::getMetatable(int index)
{
    // Pushes nothing when it returns false, so pop the metatable only on true.
    return lua_getmetatable(m_luaState, index) != 0;
}
void LuaInterface::setMetatable(int index)
{
    lua_setmetatable(m_luaState, index);
}
void LuaInterface::getEnv(int index)
{
    lua_getfenv(m_luaState, index);
}
void LuaInterface::setEnv(int index)
{
    // Pops the environment table; with the default index, the value receiving it lies just below.
    lua_setfenv(m_luaState, index);
}
