/*
 * Checks the calls between C++ and Lua in both directions. For calls into Lua, safeCall throws a
 * LuaException on failure, while signalCall logs the failure and leaves nils, and also accepts nil
 * or a table of handlers. For calls out of Lua, bound functions that throw must turn into Lua
 * errors and bring the C++ call depth back to zero. The tests work directly on the Lua stack,
 * where a callee is pushed before its arguments and a result has to be popped before the test
 * ends.
 */
#include "luatestfixture.h"

#include <stdexcept>
#include <thread>

#include <lua.hpp>

#include <framework/core/logger.h>
#include <framework/lua/luaexception.h>

using LuaCallTest = LuaTest;

namespace {

// Pushes a Lua function compiled from the code of its body.
void pushFunction(const std::string& body)
{
    // The chunk returns the function, so running it leaves just that function on the stack. The
    // "=" makes Lua use the rest of the name as it stands, which is why errors begin with
    // "test:1:".
    g_lua.loadBuffer("return function(...) " + body + " end", "=test");
    g_lua.safeCall(0, 1);
}

} // namespace

TEST_F(LuaCallTest, SafeCallFitsTheResultsToTheCount)
{
    // A function without results still leaves the one value asked for, padded with nil.
    pushFunction("");
    ASSERT_EQ(g_lua.safeCall(0, 1), 1);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();

    // Surplus results are cut from the end, so the first one stays.
    pushFunction("return 1, 2, 3");
    ASSERT_EQ(g_lua.safeCall(0, 1), 1);
    EXPECT_EQ(g_lua.popInteger(), 1);

    pushFunction("return ...");
    g_lua.pushInteger(4);
    g_lua.pushInteger(5);
    // A count of -1 keeps all results. The last one is on top, so 5 is popped before 4.
    ASSERT_EQ(g_lua.safeCall(2, -1), 2);
    EXPECT_EQ(g_lua.popInteger(), 5);
    EXPECT_EQ(g_lua.popInteger(), 4);
}

TEST_F(LuaCallTest, SafeCallThrowsTheErrorWithItsTraceback)
{
    struct Case
    {
        std::string body;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {"error('boom')", "LUA ERROR:\ntest:1: boom\nstack traceback:"},
        // A table as error value gives an empty message before the traceback.
        {"error({})", "LUA ERROR:\n\nstack traceback:"},
    };
    for(const Case& c : cases) {
        g_lua.pushInteger(99); // the frame is cleared by the exception
        pushFunction(c.body);
        try {
            g_lua.safeCall(0, 0);
            ADD_FAILURE() << "no error for " << c.body;
        } catch(const LuaException& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.prefix, 0), 0u) << e.what();
        }
        // Neither the function nor the 99 pushed below it is left after the exception.
        EXPECT_EQ(g_lua.stackSize(), 0);
    }
}

TEST_F(LuaCallTest, SignalCallOfNilAndOfValuesThatCannotBeCalled)
{
    LogCapture log;
    // A nil callee stands for a signal without a handler: the arguments are removed and nothing is
    // logged.
    g_lua.pushNil();
    g_lua.pushInteger(1);
    g_lua.pushInteger(2);
    EXPECT_EQ(g_lua.signalCall(2, -1), 0);
    EXPECT_EQ(g_lua.stackSize(), 0);

    g_lua.pushNil();
    g_lua.pushInteger(1);
    // Even without a handler the caller gets the number of results it asked for, here two nils.
    EXPECT_EQ(g_lua.signalCall(1, 2), 2);
    EXPECT_TRUE(g_lua.isNil(-1) && g_lua.isNil(-2));
    g_lua.pop(2);
    EXPECT_TRUE(log.errors().empty());

    g_lua.pushInteger(5);
    EXPECT_EQ(g_lua.signalCall(0, 1), 1);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("ERROR: protected lua call failed: LUA ERROR: attempt to call a non function value", 0),
              0u)
        << errors[0];
}

TEST_F(LuaCallTest, SignalCallOfAHandlerTable)
{
    struct Case
    {
        std::string handlers;
        std::string called;
        std::string left; // tostring of the value left
        bool logs;
    };
    // A handler that returns true ends the round, so g does not run in the first row. In the
    // second, f returns nothing, g still runs and its false is the value left. Two results from
    // one handler, or an entry that is not a function, log one error and leave nil.
    const std::vector<Case> cases = {
        {"{function(a) calls = calls .. 'f' .. a return true end, function(a) calls = calls .. 'g' end}", "f1", "true",
         false},
        {"{function(a) calls = calls .. 'f' .. a end, function(a) calls = calls .. 'g' .. a return false end}", "f1g1",
         "false", false},
        {"{function(a) calls = calls .. 'f' return 1, 2 end, function() calls = calls .. 'g' end}", "f", "nil", true},
        {"{5}", "", "nil", true},
    };
    for(const Case& c : cases) {
        // A new capture for each row keeps the error count from including earlier rows.
        LogCapture log;
        run("calls = '' handlers = " + c.handlers);
        g_lua.getGlobal("handlers");
        g_lua.pushInteger(1);
        EXPECT_EQ(g_lua.signalCall(1, 1), 1);
        EXPECT_EQ(g_lua.stackSize(), 1);
        g_lua.getGlobal("tostring");
        // Moves tostring below the result, since a function has to lie under its arguments.
        g_lua.insert(-2);
        g_lua.safeCall(1, 1);
        EXPECT_EQ(g_lua.popString(), c.left) << c.handlers;
        EXPECT_EQ(eval("calls"), c.called) << c.handlers;
        EXPECT_EQ(log.errors().size(), c.logs ? 1u : 0u) << c.handlers;
    }
}

TEST_F(LuaCallTest, SignalCallWithAWrongResultCountLogsAndLeavesNils)
{
    LogCapture log;
    pushFunction("return 1, 2");
    // Unlike safeCall, which cuts surplus results, signalCall treats a second result as an error
    // when one was asked for.
    EXPECT_EQ(g_lua.signalCall(0, 1), 1);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(
        errors[0].rfind(
            "ERROR: protected lua call failed: LUA ERROR: function call didn't return the expected number of results",
            0),
        0u)
        << errors[0];
}

TEST_F(LuaCallTest, EngineFailuresBecomeLuaErrorsAndRestoreTheCallDepth)
{
    // One thrower for each kind of exception: the engine's own, a standard one, a value that is no
    // exception class and a failed cast. All must reach the script as text.
    g_lua.registerGlobalFunction("throwEngine",
                                 [](LuaInterface*) -> int { throw stdext::exception("engine failure"); });
    g_lua.registerGlobalFunction("throwStd",
                                 [](LuaInterface*) -> int { throw std::runtime_error("standard failure"); });
    g_lua.registerGlobalFunction("throwOther", [](LuaInterface*) -> int { throw 5; });
    g_lua.registerGlobalFunction("throwCast",
                                 [](LuaInterface*) -> int { throw LuaBadValueCastException("table", "int"); });
    g_lua.registerGlobalFunction("depth", [](LuaInterface* lua) {
        lua->pushInteger(lua->getCppCallDepth());
        return 1;
    });
    // Calls back into Lua from inside a bound function.
    g_lua.registerGlobalFunction("callBack", [](LuaInterface* lua) {
        // Copies the function passed as first argument to the top and calls it. The number of its
        // results is handed on as the number callBack returns.
        lua->pushValue(1);
        return lua->safeCall(0, -1);
    });

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"throwEngine", "C++ call failed: engine failure"},
        {"throwStd", "C++ call failed: standard failure"},
        {"throwOther", "C++ call failed: unknown C++ exception"},
        {"throwCast", "C++ call failed: LUA ERROR: attempt to cast a 'table' lua value to 'int'"},
    };
    for(const auto& [function, prefix] : cases) {
        const std::string message = eval("select(2, pcall(" + function + ", 1, 2))");
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_NE(message.find("stack traceback:"), std::string::npos) << message;
        EXPECT_EQ(g_lua.getCppCallDepth(), 0);
    }

    EXPECT_EQ(eval("depth()"), "1");
    // callBack is the first bound call and depth the second one inside it, so depth sees 2.
    EXPECT_EQ(eval("callBack(function() return depth() end)"), "2");
    // An engine failure two bound calls deep unwinds both.
    EXPECT_EQ(eval("pcall(callBack, function() throwEngine() end)"), "false");
    EXPECT_EQ(g_lua.getCppCallDepth(), 0);

    // From engine code the failure returns as a LuaException.
    g_lua.getGlobal("throwEngine");
    // The same failure seen from C++: it passes through Lua and arrives with both prefixes, Lua's
    // and that of the failed C++ call.
    try {
        g_lua.safeCall(0, 0);
        ADD_FAILURE() << "no exception";
    } catch(const LuaException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("LUA ERROR:\nC++ call failed: engine failure", 0), 0u) << e.what();
    }
    EXPECT_EQ(g_lua.getCppCallDepth(), 0);
}

TEST_F(LuaCallTest, BoundFunctionsWorkOnTheStackOfTheCallingCoroutine)
{
    // Takes its argument from the top of the current stack, so it finds 4 only if the interface
    // has switched to the coroutine's stack.
    g_lua.registerGlobalFunction("twice", [](LuaInterface* lua) {
        const int v = lua->popInteger();
        lua->pushInteger(v * 2);
        return 1;
    });
    // The first resume passes 4 as a, and the yield hands out 8. The second resume makes yield
    // return 5, and the coroutine ends with 10. The result of resume begins with a success flag,
    // hence select(2, ...) below.
    run("co = coroutine.create(function(a) local b = coroutine.yield(twice(a)) return twice(b) end)");
    EXPECT_EQ(eval("select(2, coroutine.resume(co, 4))"), "8");
    EXPECT_EQ(eval("select(2, coroutine.resume(co, 5))"), "10");
}

TEST_F(LuaCallTest, FunctionUserdataAreCountedAndCollected)
{
    const int before = g_lua.getLiveFunctionCount();
    g_lua.pushCppFunction([](LuaInterface*) { return 0; });
    g_lua.pushCppFunction([](LuaInterface*) { return 0; });
    // Each push makes a separate userdata, which is why the count rises by two.
    EXPECT_FALSE(lua_rawequal(g_lua.getLuaState(), -1, -2));
    EXPECT_EQ(g_lua.getLiveFunctionCount(), before + 2);
    // Once popped, nothing refers to the two any more, but the count drops only when the collector
    // has run.
    g_lua.pop(2);
    g_lua.collectGarbage();
    EXPECT_EQ(g_lua.getLiveFunctionCount(), before);
}

TEST_F(LuaCallTest, LoggedErrorsCarryTheScriptTracebackOnTheMainThreadOnly)
{
    LogCapture log;
    g_lua.registerGlobalFunction("logHere", [](LuaInterface*) {
        g_logger.logWithCaller(Fw::LogError, "from script", "void logHere()");
        // The thread is joined inside the bound function, so it logs while the script is still
        // running. Its message must still come without the script's traceback.
        std::thread([] { g_logger.logWithCaller(Fw::LogError, "from worker", "void worker()"); }).join();
        return 0;
    });
    run("logHere()");
    // The script has returned by now, so even on the main thread there is no Lua traceback to add.
    g_logger.logWithCaller(Fw::LogError, "from engine", "void engine()");
    const std::string text = log.text();
    EXPECT_NE(text.find("from script\nstack traceback:"), std::string::npos) << text;
    EXPECT_NE(text.find("from worker\nat:"), std::string::npos) << text;
    EXPECT_NE(text.find("from engine\nat:"), std::string::npos) << text;
}
