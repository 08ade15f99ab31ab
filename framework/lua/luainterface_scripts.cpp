// Finding, loading and running scripts, and the script functions that replace Lua's own
// "dofile" and "loadfile", add "dofiles" and extend "require".

#include <framework/lua/luainterface.h>

#include <lua.hpp>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luaexception.h>
#include <framework/stdext/format.h>

namespace {

// A script run by loadFiles raised a Lua error; its error value is on top of the stack.
struct ScriptRunFailure
{};

// Runs the files of a directory; a Lua error stops the walk as ScriptRunFailure.
void runFiles(LuaInterface& lua, const std::string& directory, bool recursive, const std::string& contains)
{
    for(const std::string& name : g_resources.listDirectoryFiles(directory)) {
        const std::string path = directory + "/" + name;
        if(recursive && g_resources.directoryExists(path)) {
            runFiles(lua, path, true, contains);
            continue;
        }
        if(!g_resources.isFileType(name, "lua") || (!contains.empty() && name.find(contains) == std::string::npos))
            continue;
        lua.loadScript(path);
        if(lua.protectedCall(0, 0) != 0)
            throw ScriptRunFailure();
    }
}

} // namespace

void LuaInterface::loadScript(const std::string& fileName)
{
    std::string filePath;
    if(fileName.empty() || fileName[0] != '/')
        filePath = getCurrentSourcePath(0) + "/" + fileName;
    else
        filePath = fileName;
    filePath = g_resources.guessFilePath(filePath, "lua");

    const std::string buffer = g_resources.readFileContents(filePath);
    loadBuffer(buffer, "@" + filePath);
}

void LuaInterface::runScript(const std::string& fileName)
{
    loadScript(fileName);
    safeCall(0, 0);
}

bool LuaInterface::safeRunScript(const std::string& fileName)
{
    try {
        runScript(fileName);
        return true;
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to load script '%s': %s", fileName, e.what()));
        return false;
    }
}

void LuaInterface::loadBuffer(const std::string& buffer, const std::string& source)
{
    if(luaL_loadbuffer(m_luaState, buffer.data(), buffer.length(), source.c_str()) != 0)
        throw LuaException(popString(), 0);
}

void LuaInterface::loadFunction(const std::string& buffer, const std::string& source)
{
    if(buffer.empty()) {
        pushNil();
        return;
    }
    // A bare statement list becomes a function of one parameter, self.
    std::string code;
    if(buffer.starts_with("function"))
        code = stdext::format("__func = %s", buffer);
    else
        code = stdext::format("__func = function(self)\n%s\nend", buffer);
    loadBuffer(code, source);
    safeCall(0, 0);

    getGlobal("__func");
    pushNil();
    setGlobal("__func");
}

void LuaInterface::evaluateExpression(const std::string& expression, const std::string& source)
{
    if(expression.empty()) {
        pushNil();
        return;
    }
    loadBuffer(stdext::format("__exp = (%s)", expression), source);
    safeCall(0, 0);

    getGlobal("__exp");
    pushNil();
    setGlobal("__exp");
}

void LuaInterface::loadFiles(const std::string& directory, bool recursive, const std::string& contains)
{
    try {
        runFiles(*this, directory, recursive, contains);
    } catch(const ScriptRunFailure&) {
        throw LuaException(popString(), -1);
    }
}

std::string LuaInterface::functionSourcePath()
{
    lua_Debug ar;
    lua_getinfo(m_luaState, ">Sn", &ar);

    const std::string source = ar.source ? ar.source : "";
    if(source.empty() || source[0] != '@')
        return std::string();
    std::string path = source.substr(1);
    const size_t lastSlash = path.find_last_of('/');
    if(lastSlash != std::string::npos)
        path.resize(lastSlash);
    const size_t lastColon = path.find_last_of(':');
    if(lastColon != std::string::npos)
        path.resize(lastColon);
    return path;
}

std::string LuaInterface::getCurrentSourcePath(int level)
{
    if(!m_luaState)
        return std::string();
    lua_Debug ar;
    while(lua_getstack(m_luaState, level, &ar) == 1) {
        lua_getinfo(m_luaState, "f", &ar);
        if(isLuaFunction())
            return functionSourcePath();
        pop();
        ++level;
    }
    return std::string();
}

int LuaInterface::protectedCall(int numArgs, int numRets, int errorHandlerIndex)
{
    // A Lua error that longjmps out of a bound function skips its bookkeeping; restore it
    // here, where the jump lands.
    lua_State* const state = m_luaState;
    const int callDepth = m_cppCallDepth;
    // Moved before and after, so that a look-up made by engine code that the script calls is
    // older than whatever the script changes after it.
    advanceGeneration();
    const int ret = lua_pcall(m_luaState, numArgs, numRets, errorHandlerIndex);
    advanceGeneration();
    m_luaState = state;
    m_cppCallDepth = callDepth;
    return ret;
}

void LuaInterface::installScriptFunctions()
{
    // Entry 5 of package.loaders: after Lua's own four.
    getGlobal("package");
    getField("loaders");
    lua_pushcfunction(m_luaState, &LuaInterface::luaScriptLoader);
    rawSeti(5);
    pop(2);

    lua_register(m_luaState, "dofile", &LuaInterface::luaScriptDofile);
    lua_register(m_luaState, "loadfile", &LuaInterface::luaScriptLoadfile);
    lua_register(m_luaState, "dofiles", &LuaInterface::luaScriptDofiles);
}

// The native script functions below keep no engine object alive when they return to Lua or
// raise: everything that may throw runs inside the helpers, which leave either the result
// or the failure text on the stack.

bool LuaInterface::loadScriptOrMessage(lua_State* L)
{
    lua_State* const outer = g_lua.m_luaState;
    g_lua.m_luaState = L;
    bool loaded = false;
    try {
        const std::string name = g_lua.popString();
        g_lua.loadScript(name);
        loaded = true;
    } catch(const std::exception& e) {
        g_lua.pushCString(e.what());
    } catch(...) {
        g_lua.pushCString("unknown C++ exception");
    }
    g_lua.m_luaState = outer;
    return loaded;
}

bool LuaInterface::loadFilesOrMessage(lua_State* L)
{
    lua_State* const outer = g_lua.m_luaState;
    g_lua.m_luaState = L;
    bool ran = false;
    try {
        int numArgs = g_lua.stackSize();
        std::string contains;
        bool recursive = false;
        if(numArgs >= 3) {
            contains = g_lua.popString();
            --numArgs;
        }
        if(numArgs >= 2)
            recursive = g_lua.popBoolean();
        const std::string directory = g_lua.popString();
        runFiles(g_lua, directory, recursive, contains);
        ran = true;
    } catch(const ScriptRunFailure&) {
        // The script's error value is on top; it travels on unchanged.
    } catch(const std::exception& e) {
        g_lua.pushCString(e.what());
    } catch(...) {
        g_lua.pushCString("unknown C++ exception");
    }
    g_lua.m_luaState = outer;
    return ran;
}

int LuaInterface::luaScriptDofile(lua_State* L)
{
    if(!loadScriptOrMessage(L))
        return lua_error(L);
    const int base = lua_gettop(L) - 1;
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int LuaInterface::luaScriptLoadfile(lua_State* L)
{
    if(!loadScriptOrMessage(L))
        return lua_error(L);
    return 1;
}

int LuaInterface::luaScriptLoader(lua_State* L)
{
    if(!loadScriptOrMessage(L)) {
        // require appends this to its list of places tried.
        lua_pushliteral(L, "\n\t");
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return 1;
}

int LuaInterface::luaScriptDofiles(lua_State* L)
{
    if(!loadFilesOrMessage(L))
        return lua_error(L);
    return 0;
}
