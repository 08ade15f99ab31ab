// Calls between the engine and Lua: protected calls, event calls, the trampoline of engine
// functions and their registration.
//
// Lua is built as C here, so its errors are longjmps: no C++ exception may cross a Lua frame
// and no object with a destructor may be live in a native function when Lua raises.

#include <framework/lua/luainterface.h>

#include <cstring>
#include <string_view>

#include <lua.hpp>

#include <framework/core/logger.h>
#include <framework/lua/luaexception.h>
#include <framework/stdext/format.h>

namespace {

// Pushes debug.traceback(message, level) computed in protected mode, so that a replaced or
// failing traceback function never unwinds the caller; on failure the message itself is left.
void pushTraceback(lua_State* L, int messageIndex, int level)
{
    if(messageIndex < 0)
        messageIndex = lua_gettop(L) + 1 + messageIndex;
    lua_getglobal(L, "debug");
    if(lua_istable(L, -1)) {
        lua_getfield(L, -1, "traceback");
        lua_remove(L, -2);
    }
    lua_pushvalue(L, messageIndex);
    lua_pushinteger(L, level);
    // A script may have replaced the traceback function.
    g_lua.advanceGeneration();
    if(lua_pcall(L, 2, 1, 0) != 0 || !lua_isstring(L, -1)) {
        lua_pop(L, 1);
        lua_pushvalue(L, messageIndex);
    }
}

} // namespace

std::string LuaInterface::traceback(const std::string& errorMessage, int level)
{
    if(!m_luaState)
        return errorMessage;
    pushString(errorMessage);
    pushTraceback(m_luaState, -1, level);
    std::string result = popString();
    pop();
    return result;
}

int LuaInterface::luaErrorHandler(lua_State* L)
{
    // The error value as text; values that are neither strings nor numbers give empty text.
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if(!text) {
        lua_pop(L, 1);
        lua_pushliteral(L, "");
        text = "";
    }
    if(std::string_view(text, length).find("stack traceback:") == std::string_view::npos) {
        pushTraceback(L, -1, 1);
        lua_remove(L, -2);
    }
    return 1;
}

int LuaInterface::safeCall(int numArgs, int numRets)
{
    const int previousStackSize = stackSize();
    const int errorHandlerIndex = previousStackSize - numArgs;

    lua_pushcfunction(m_luaState, &LuaInterface::luaErrorHandler);
    insert(errorHandlerIndex);

    const int ret = protectedCall(numArgs, LUA_MULTRET, errorHandlerIndex);
    remove(errorHandlerIndex);

    if(ret != 0)
        throw LuaException(popString());

    int rets = (stackSize() + numArgs + 1) - previousStackSize;
    while(numRets != -1 && rets != numRets) {
        if(rets < numRets) {
            pushNil();
            ++rets;
        } else {
            pop();
            --rets;
        }
    }
    return rets;
}

int LuaInterface::signalCall(int numArgs, int numRets)
{
    int rets = 0;
    const int funcIndex = -numArgs - 1;

    try {
        if(isFunction(funcIndex)) {
            rets = safeCall(numArgs, -1);
            if(numRets != -1 && rets != numRets)
                throw LuaException("function call didn't return the expected number of results", 0);
        } else if(isTable(funcIndex)) {
            bool done = false;
            pushNil();
            while(next(funcIndex - 1)) {
                if(!isFunction())
                    throw LuaException("attempt to call a non function", 0);
                // Stack: table, args..., key, function; call it with copies of the args.
                for(int i = 0; i < numArgs; ++i)
                    pushValue(-numArgs - 2);
                const int results = safeCall(numArgs, -1);
                if(results == 1) {
                    done = popBoolean();
                    if(done) {
                        pop(); // the key
                        break;
                    }
                } else if(results != 0) {
                    throw LuaException("function call didn't return the expected number of results", 0);
                }
            }
            pop(numArgs + 1); // the table and the args
            if(numRets == -1 || numRets == 1) {
                pushBoolean(done);
                rets = 1;
            }
        } else if(isNil(funcIndex)) {
            pop(numArgs + 1);
        } else {
            throw LuaException("attempt to call a non function value", 0);
        }
    } catch(const stdext::exception& e) {
        // The LuaException constructor has already cleared the stack frame.
        rets = 0;
        g_logger.error(stdext::format("protected lua call failed: %s", e.what()));
    }

    while(numRets != -1 && rets < numRets) {
        pushNil();
        ++rets;
    }
    return rets;
}

bool LuaInterface::popBoolean()
{
    if(stackSize() == 0)
        return false;
    const bool v = toBoolean();
    pop();
    return v;
}

// Engine functions as Lua closures

void LuaInterface::pushCppFunction(const LuaCppFunction& func)
{
    auto** slot = static_cast<LuaCppFunction**>(newUserdata(sizeof(LuaCppFunction*)));
    *slot = nullptr;
    *slot = new LuaCppFunction(func);
    ++m_liveFunctionCount;

    newTable();
    lua_pushcfunction(m_luaState, &LuaInterface::luaCollectCppFunction);
    setField("__gc");
    setMetatable();

    lua_pushcclosure(m_luaState, &LuaInterface::luaCppFunctionCallback, 1);
}

int LuaInterface::luaCollectCppFunction(lua_State* L)
{
    auto** slot = static_cast<LuaCppFunction**>(lua_touserdata(L, 1));
    if(slot && *slot) {
        LuaCppFunction* function = *slot;
        *slot = nullptr;
        delete function;
    }
    --g_lua.m_liveFunctionCount;
    return 0;
}

bool LuaInterface::callCppFunction(const LuaCppFunction& function, int& numRets)
{
    // On failure the frame is emptied and the failure text left on it; every engine object of
    // the call is gone when this returns, so the caller can raise the Lua error.
    return g_lua.guardCppCall([&function] { return function(&g_lua); }, numRets);
}

void LuaInterface::setCppCallFailure(const char* what)
{
    lua_settop(m_luaState, 0);
    lua_pushstring(m_luaState, what ? what : "unknown C++ exception");
}

void LuaInterface::raiseCppCallFailure(lua_State* L, lua_State* outer)
{
    // Stack: the failure text. Compose "C++ call failed: <traceback of the text>".
    pushTraceback(L, -1, 0);
    lua_pushliteral(L, "C++ call failed: ");
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_remove(L, -2);
    leaveCppCall(outer);
    lua_error(L);
    __builtin_unreachable();
}

int LuaInterface::luaCppFunctionCallback(lua_State* L)
{
    auto** slot = static_cast<LuaCppFunction**>(lua_touserdata(L, lua_upvalueindex(1)));
    if(!slot || !*slot)
        return 0;

    // A coroutine calls with its own stack; the engine works on that one for the call.
    lua_State* const outer = g_lua.enterCppCall(L);
    int numRets = 0;
    if(!callCppFunction(**slot, numRets))
        g_lua.raiseCppCallFailure(L, outer);
    g_lua.leaveCppCall(outer);
    return numRets;
}

namespace {

using DestroyBound = void (*)(void*);

} // namespace

int LuaInterface::luaCollectBoundFunction(lua_State* L)
{
    auto* destroy = static_cast<DestroyBound*>(lua_touserdata(L, 1));
    if(destroy && *destroy) {
        const DestroyBound run = *destroy;
        *destroy = nullptr;
        run(destroy);
    }
    --g_lua.m_liveFunctionCount;
    return 0;
}

void* LuaInterface::newBoundFunctionData(int size)
{
    static_assert(sizeof(DestroyBound) == luabinder::kBoundHeaderSize);
    auto* data = static_cast<DestroyBound*>(newUserdata(luabinder::kBoundHeaderSize + size));
    *data = nullptr;
    ++m_liveFunctionCount;
    lua_createtable(m_luaState, 0, 1);
    lua_pushcfunction(m_luaState, &LuaInterface::luaCollectBoundFunction);
    lua_setfield(m_luaState, -2, "__gc");
    lua_setmetatable(m_luaState, -2);
    return data;
}

void LuaInterface::setClassField(const std::string& className, const std::string& field)
{
    getGlobal(className);
    insert(-2);
    setField(field);
    pop();
}

// Registration

void LuaInterface::registerGlobalFunction(const std::string& functionName, const LuaCppFunction& function)
{
    pushCppFunction(function);
    setGlobal(functionName);
}

void LuaInterface::registerClassStaticFunction(const std::string& className, const std::string& functionName,
                                               const LuaCppFunction& function)
{
    registerClassMemberFunction(className, functionName, function);
}

void LuaInterface::registerClassMemberFunction(const std::string& className, const std::string& functionName,
                                               const LuaCppFunction& function)
{
    getGlobal(className);
    pushCppFunction(function);
    setField(functionName);
    pop();
}

void LuaInterface::registerClassMemberField(const std::string& className, const std::string& field,
                                            const LuaCppFunction& getFunction, const LuaCppFunction& setFunction)
{
    getGlobal(className + "_fieldmethods");
    if(getFunction) {
        pushCppFunction(getFunction);
        setField("get_" + field);
    }
    if(setFunction) {
        pushCppFunction(setFunction);
        setField("set_" + field);
    }
    pop();
}
