/*
 * Checks the interpreter wrapper behind g_lua: its libraries, script look-up and loading, compiled
 * snippets, references, environments and native modules. Some tests run script text and read
 * globals back with eval, others work directly on the Lua stack, where each value pushed has to be
 * popped or consumed by a call. The fixture supplies an open state; the last test opens and closes
 * one by itself.
 */
#include "luatestfixture.h"

#include <lua.hpp>

#include <framework/lua/luaexception.h>

using LuaInterfaceTest = LuaTest;

TEST_F(LuaInterfaceTest, OpensStandardLibrariesAndBit32)
{
    // 0xF0 and 0x3C share the bits 0x30, which is 48.
    EXPECT_EQ(eval("bit32.band(0xF0, 0x3C)"), "48");
    EXPECT_EQ(eval("package.loaded.bit32 == bit32"), "true");
    EXPECT_EQ(eval("string.rep('a', 3) .. math.floor(2.5) .. type(io.write) .. type(os.time) .. type(debug.traceback)"),
              "aaa2functionfunctionfunction");
}

TEST_F(LuaInterfaceTest, ScriptsLoadTheirNeighboursByRelativeNames)
{
    // A native function returns how many results it pushed. It must exist before the script below
    // runs, and its answer depends on which script is calling.
    g_lua.registerGlobalFunction("sourceDir", [](LuaInterface* lua) {
        lua->pushString(lua->getCurrentSourcePath());
        return 1;
    });
    ASSERT_TRUE(g_lua.safeRunScript("/modules/a/b"));

    // Relative names resolve against the folder of the running script, /modules/a, not against the
    // root. The dot in d.e stays part of the name.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"c1", "/modules/a/c"},      {"c2", "/modules/a/c"},       {"root", "/c"},
        {"x", "/modules/a/x"},       {"dotted", "/modules/a/d.e"}, {"loadfile", "/modules/a/c"},
        {"sourceDir", "/modules/a"},
    };
    for(const auto& [key, value] : expected)
        EXPECT_EQ(eval("results." + key), value) << key;
}

TEST_F(LuaInterfaceTest, EngineNamesResolveAgainstTheRootAndCarryTheirChunkName)
{
    EXPECT_EQ(g_lua.getCurrentSourcePath(), "");
    g_lua.loadScript("c");
    lua_Debug ar;
    // The ">" option makes lua_getinfo pop the loaded chunk from the stack, so no separate pop is
    // needed. A leading "@" in the source marks a file name.
    lua_getinfo(g_lua.getLuaState(), ">S", &ar);
    EXPECT_STREQ(ar.source, "@/c.lua");
}

TEST_F(LuaInterfaceTest, LoadFailuresBecomeLuaErrors)
{
    struct Case
    {
        // Each snippet returns the two results of pcall: a status and a message.
        std::string code;
        std::string expected; // text the error message holds
    };
    const std::vector<Case> cases = {
        {"return pcall(dofile, 'missing')", "unable to open file '/missing.lua'"},
        {"return pcall(loadfile, 'missing')", "unable to open file '/missing.lua'"},
        {"return pcall(dofile, '/errors/syntax')", "LUA ERROR: "},
        {"return pcall(dofile, '/errors/raise')", "raised in script"},
        {"return pcall(require, 'nowhere')", "\n\tunable to open file '/nowhere.lua'"},
        {"return pcall(dofile)", "unable to open file '/.lua'"},
    };
    for(const Case& c : cases) {
        g_lua.loadBuffer(c.code, "=test");
        ASSERT_EQ(g_lua.safeCall(0, 2), 2);
        // The message lies on top, so it is popped before the status.
        const std::string message = g_lua.popString();
        EXPECT_FALSE(g_lua.popBoolean()) << c.code;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.code << " gave " << message;
    }
    // The error value of a script run by dofiles reaches the caller unchanged.
    EXPECT_EQ(eval("select(2, dofile('/errors/dofiles')).code"), "7");
}

TEST_F(LuaInterfaceTest, SafeRunScriptLogsAMissingScript)
{
    LogCapture log;
    // The name already has its extension, and the path in the message shows that none is added
    // again.
    EXPECT_FALSE(g_lua.safeRunScript("init.lua"));
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("ERROR: Failed to load script 'init.lua': unable to open file '/init.lua'", 0), 0u)
        << errors[0];
}

TEST_F(LuaInterfaceTest, DofilesRunsMatchingScriptsDepthFirst)
{
    struct Case
    {
        std::string call;
        std::string ran;
    };
    // The second argument adds subfolders, whose scripts run after those of the folder itself. The
    // third keeps only names that match it: with 'init', beta and sub/delta drop out.
    const std::vector<Case> cases = {
        {"dofiles('/dofiles')", "alpha_init,beta"},
        {"dofiles('/dofiles', true)", "alpha_init,beta,sub/delta,sub/gamma_init"},
        {"dofiles('/dofiles', true, 'init')", "alpha_init,sub/gamma_init"},
        {"dofiles('/dofiles', false, 'init')", "alpha_init"},
    };
    for(const Case& c : cases) {
        run("ran = {} " + c.call);
        EXPECT_EQ(eval("table.concat(ran, ',')"), c.ran) << c.call;
    }
}

TEST_F(LuaInterfaceTest, LoadFunctionAndEvaluateExpression)
{
    // Empty source is no error; it pushes nil where a function would be.
    g_lua.loadFunction("");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();

    // A bare statement becomes the body of a function whose first argument is self, here the
    // widget table pushed before the call.
    g_lua.loadFunction("self.hidden = true");
    ASSERT_TRUE(g_lua.isFunction());
    run("widget = {}");
    g_lua.getGlobal("widget");
    g_lua.safeCall(1, 0);
    EXPECT_EQ(eval("widget.hidden"), "true");

    // A complete function expression keeps its own parameters, so a is 6 and b is 7.
    g_lua.loadFunction("function(a, b) return a * b end");
    g_lua.pushInteger(6);
    g_lua.pushInteger(7);
    ASSERT_EQ(g_lua.safeCall(2, 1), 1);
    EXPECT_EQ(g_lua.popInteger(), 42);
    // Compiling a snippet must leave no helper global behind; __exp is checked likewise further
    // down.
    EXPECT_EQ(eval("__func"), "nil");

    g_lua.evaluateExpression("1 + 2");
    EXPECT_EQ(g_lua.popInteger(), 3);
    g_lua.evaluateExpression("");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    EXPECT_EQ(eval("__exp"), "nil");

    EXPECT_THROW(g_lua.evaluateExpression("1 +"), LuaException);
}

TEST_F(LuaInterfaceTest, WeakReferencesExpireAfterCollection)
{
    run("held = function() return 'held' end");
    g_lua.getGlobal("held");
    const int heldId = g_lua.weakRef();
    EXPECT_EQ(heldId, 1);
    g_lua.loadBuffer("return function() end", "=test");
    g_lua.safeCall(0, 1);
    // Only the weak reference knows this function now, while held is also reachable through its
    // global.
    const int looseId = g_lua.weakRef();
    EXPECT_EQ(looseId, 2);

    g_lua.collectGarbage();
    g_lua.getWeakRef(heldId);
    EXPECT_TRUE(g_lua.isFunction());
    g_lua.getWeakRef(looseId);
    EXPECT_TRUE(g_lua.isNil());
    // An id that was never handed out reads as nil, just like an expired one.
    g_lua.getWeakRef(999);
    EXPECT_TRUE(g_lua.isNil());
    // Each getWeakRef pushed one value, nil included.
    g_lua.pop(3);
}

TEST_F(LuaInterfaceTest, ReferencesAndSandboxes)
{
    g_lua.pushString("kept");
    const int ref = g_lua.ref();
    g_lua.getRef(ref);
    EXPECT_EQ(g_lua.popString(), "kept");
    g_lua.unref(ref);
    // A negative id is accepted and has no effect.
    g_lua.unref(-1);

    run("shared = 'global'");
    const int sandbox = g_lua.newSandboxEnv();
    g_lua.setGlobalEnvironment(sandbox);
    // Reads of missing names fall through to the real globals, while writes stay in the sandbox:
    // own becomes "global seen" there only.
    run("own = shared .. ' seen'");
    g_lua.setGlobalEnvironment(g_lua.getGlobalEnvironment());
    EXPECT_EQ(eval("own"), "nil");
    g_lua.getRef(sandbox);
    g_lua.getField("own");
    EXPECT_EQ(g_lua.popString(), "global seen");
    g_lua.clearTable();
    g_lua.pushNil();
    // On an empty table next returns false and consumes the nil key, which leaves just the table
    // to pop.
    EXPECT_FALSE(g_lua.next(-2));
    g_lua.pop();
}

TEST_F(LuaInterfaceTest, GlobalFieldOfAValueThatIsNotATableReadsNil)
{
    LogCapture log;
    run("g_number = 5 g_table = {field = 'x'}");
    g_lua.getGlobalField("g_number", "field");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.getGlobalField("g_table", "field");
    EXPECT_EQ(g_lua.popString(), "x");
    g_lua.getGlobalField("g_missing", "field");
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop(2);
    // Only g_number is an error, as a number cannot be indexed; the missing global quietly reads
    // as nil.
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(LuaInterfaceTest, NativeModulesBindToTheSameInterpreter)
{
    run("package.cpath = '" ZX_LUA_NATIVE_DIR "/?" ZX_LUA_NATIVE_SUFFIX "' marker = 'engine state'");
    EXPECT_EQ(eval("require('zxnative').sum(2, 3)"), "5");
    // The module reads marker from the state it was loaded into, so the right answer proves that
    // it shares the engine's interpreter.
    EXPECT_EQ(eval("zxnative.global('marker')"), "engine state");
}

// A plain TEST, because the fixture would keep a state open. Both calls after the close must
// notice that there is none.
TEST(LuaInterfaceClosed, UnrefAndSourcePathAfterCloseDoNothing)
{
    g_lua.init();
    g_lua.closeLuaState();
    EXPECT_EQ(g_lua.getLuaState(), nullptr);
    g_lua.unref(1);
    EXPECT_EQ(g_lua.getCurrentSourcePath(), "");
}
