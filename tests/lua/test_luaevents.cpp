/*
 * Checks how engine code calls into Lua: handlers set on objects, handlers in global tables, and
 * Lua functions that C++ holds as std::function values. Script text installs the handlers, C++
 * fires them, and the tests then read Lua globals such as calls, together with the captured log,
 * to learn what ran and what failed. The fixture shares one button between C++ (m_widget) and Lua
 * (the global w). Log callbacks are delivered through the dispatcher, so those tests must poll
 * before they look at the outcome.
 */
#include "luatestclasses.h"
#include "luatestfixture.h"

#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>

namespace {

class LuaEventTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        // The base goes first: a class links to its base while it is registered, and one handler
        // case below needs a LuaTestButton to find LuaTestWidget.onClick.
        g_lua.registerClass<LuaTestWidget>();
        g_lua.registerClass<LuaTestButton, LuaTestWidget>();
        m_widget = LuaTestButtonPtr(new LuaTestButton);
        g_lua.pushObject(m_widget);
        g_lua.setGlobal("w");
        // Handlers append with the .. operator, which raises an error on nil, so calls must start
        // as a string.
        run("calls = ''");
    }
    void TearDown() override
    {
        m_widget = nullptr;
        // Cleared before the poll, so that log events still queued are drained with no Lua
        // callback to receive them, while the interpreter still exists.
        g_logger.setOnLog(nullptr);
        g_dispatcher.poll();
        LuaTest::TearDown();
    }

    LuaTestButtonPtr m_widget;
};

// Counts overlapping matches too, because the search resumes one character after each hit: "aa"
// occurs twice in "aaa".
size_t countOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for(size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++count;
    return count;
}

} // namespace

TEST_F(LuaEventTest, ObjectEventsWithoutHandlerCallNothing)
{
    EXPECT_EQ(m_widget->callLuaFieldResults("onClick"), 0);
    EXPECT_FALSE(m_widget->callLuaField<bool>("onClick", Point(1, 2)));
    EXPECT_EQ(m_widget->callLuaField<std::string>("getLoginExtendedData"), "");
    m_widget->callLuaField("onCreate");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaEventTest, TheGenerationMovesOnlyWhenScriptsMayHaveChangedSomething)
{
    // A look-up, and an event without a handler, leave it.
    uint64 generation = g_lua.getGeneration();
    // No onClick is set yet, so this finds nothing to run.
    m_widget->callLuaField("onClick");
    g_lua.callGlobalField("w", "onCreate");
    EXPECT_EQ(g_lua.getGeneration(), generation);
    // A call into Lua, and a value the engine stores, move it.
    run("w.onClick = function() end");
    EXPECT_NE(g_lua.getGeneration(), generation);
    // The baseline is taken anew before each step, so each check covers a single call.
    generation = g_lua.getGeneration();
    m_widget->callLuaField("onClick");
    EXPECT_NE(g_lua.getGeneration(), generation);
    generation = g_lua.getGeneration();
    // setLuaField takes its value from the top of the stack, hence the push before it.
    g_lua.pushInteger(1);
    m_widget->setLuaField("x");
    EXPECT_NE(g_lua.getGeneration(), generation);
}

TEST_F(LuaEventTest, ObjectEventHandlersAndTheirResults)
{
    struct Case
    {
        std::string handler; // Lua code setting the handler
        bool result;         // of a boolean event
        // What calls holds after the event: which handlers ran, in order, or the arguments they
        // saw.
        std::string called;
        size_t errors;
    };
    // A boolean event takes the last value returned: false, 'x', true gives true. In a list, a
    // handler returning true stops the rest, so only "f" is recorded; one returning nothing lets
    // the next run, giving "fg". A list entry that is not a function costs one error, but the
    // handlers before it still run. The last case clears the object's own field first, since that
    // would hide the class function.
    const std::vector<Case> cases = {
        {"w.onClick = function(self, p) calls = calls .. p.x .. p.y end", false, "12", 0},
        {"w.onClick = function(self, p) return false, 'x', true end", true, "", 0},
        {"w.onClick = {function() calls = calls .. 'f' return true end, function() calls = calls .. 'g' end}", true,
         "f", 0},
        {"w.onClick = {function() calls = calls .. 'f' end, function() calls = calls .. 'g' return false end}", false,
         "fg", 0},
        {"w.onClick = {function() calls = calls .. 'f' end, 5}", false, "f", 1},
        {"w.onClick = function() error('handler failed') end", false, "", 1},
        {"w.onClick = 5", false, "", 1},
        {"w.onClick = nil function LuaTestWidget.onClick(self) calls = self:getClassName() return true end", true,
         "LuaTestButton", 0},
    };
    for(const Case& c : cases) {
        LogCapture log;
        run("calls = '' " + c.handler);
        EXPECT_EQ(m_widget->callLuaField<bool>("onClick", Point(1, 2)), c.result) << c.handler;
        // Failed handlers must leave the stack level as well, or every event would leak a slot.
        EXPECT_EQ(g_lua.stackSize(), 0) << c.handler;
        EXPECT_EQ(eval("calls"), c.called) << c.handler;
        EXPECT_EQ(log.errors().size(), c.errors) << c.handler;
        if(c.errors) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(log.errors()[0].rfind("ERROR: protected lua call failed: LUA ERROR:", 0), 0u) << log.text();
        }
    }
    run("LuaTestWidget.onClick = nil w.onText = function(self, a, b) return a .. b end");
    EXPECT_EQ(m_widget->callLuaField<std::string>("onText", std::string("x"), 5), "x5");
    // This variant leaves the results on the stack and returns their number; the caller has to pop
    // them.
    EXPECT_EQ(m_widget->callLuaFieldResults("onText", std::string("a"), std::string("b")), 1);
    EXPECT_EQ(g_lua.popString(), "ab");
}

TEST_F(LuaEventTest, GlobalFieldEvents)
{
    LogCapture log;
    // Nothing has assigned g_game in this test yet; like a missing field, that counts as having no
    // handler and logs nothing.
    g_lua.callGlobalField("g_game", "onGameStart");
    EXPECT_FALSE(g_lua.callGlobalField<bool>("g_game", "onClose"));
    run("g_game = {}");
    g_lua.callGlobalField("g_game", "onGameStart");
    EXPECT_TRUE(log.errors().empty());

    run("g_game.onGameStart = 5");
    g_lua.callGlobalField("g_game", "onGameStart");
    EXPECT_EQ(log.errors().size(), 1u);

    run("g_game.onAutoWalk = {function(dirs, n) calls = calls .. #dirs .. n end, function(dirs, n) calls = calls .. "
        "dirs[2] end}");
    // Global events pass no self. The first handler adds the length 2 and then 7, the second adds
    // dirs[2], which is 4: "274".
    g_lua.callGlobalField("g_game", "onAutoWalk", std::vector<int>{3, 4}, 7);
    EXPECT_EQ(eval("calls"), "274");

    run("g_app = {onClose = function() return true end, onExit = function() return 1, 2 end}");
    EXPECT_TRUE(g_lua.callGlobalField<bool>("g_app", "onClose"));
    // onExit returns 1, 2 and the last value counts, as with object events.
    EXPECT_EQ(g_lua.callGlobalField<int>("g_app", "onExit"), 2);
    EXPECT_EQ(g_lua.stackSize(), 0);

    // A global that cannot be indexed is logged, never an unprotected error.
    log.clear();
    run("g_game = 0");
    g_lua.callGlobalField("g_game", "onGameStart", true);
    EXPECT_EQ(log.errors().size(), 1u);
    // The argument true must be gone too, although no handler was reached.
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaEventTest, HeldFunctionsFailOnlyIntoTheLog)
{
    LogCapture log;
    run("calls = '' kept = function() calls = calls .. 'k' return 1, 2 end "
        "failing = function() error('callback failed') end");
    // Evaluates an expression and converts the resulting Lua function to a std::function. That
    // does not keep the Lua function alive; something in Lua has to.
    const auto take = [](const std::string& code) {
        g_lua.loadBuffer("return " + code, "=test");
        g_lua.safeCall(0, 1);
        return g_lua.popValue<std::function<void()>>();
    };
    const auto kept = take("kept");
    // No Lua variable refers to this function, so a full collection removes it, whereas kept
    // survives through its global.
    const auto loose = take("function() calls = calls .. 'l' end");
    const auto failing = take("failing");
    const auto native = take("collectgarbage");

    kept();
    loose();
    EXPECT_EQ(eval("calls"), "kl");
    g_lua.collectGarbage();
    kept();
    loose();
    failing();
    native();
    // Only kept adds a letter after the collection; calling loose is an error in the log, not a
    // crash or an exception.
    EXPECT_EQ(eval("calls"), "klk");
    EXPECT_EQ(g_lua.stackSize(), 0);

    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 2u) << log.text();
    EXPECT_EQ(errors[0].rfind(
                  "ERROR: lua function callback failed: LUA ERROR: attempt to call an expired lua function from C++,"
                  "did you forget to hold a reference for that function?",
                  0),
              0u)
        << errors[0];
    EXPECT_EQ(errors[1].rfind("ERROR: lua function callback failed: LUA ERROR:\n", 0), 0u) << errors[1];
    // The newline and traceback title matter here: "callback failed" alone would already match the
    // fixed prefix of the report.
    EXPECT_NE(errors[1].find("callback failed\nstack traceback:"), std::string::npos) << errors[1];
}

TEST_F(LuaEventTest, OnLogCallbackGetsMessagesAndNeverItsOwnFailures)
{
    LogCapture log;
    run("lines = {} "
        "first = function(level, line, time) lines[#lines + 1] = level .. ':' .. line .. ':' .. type(time) end "
        "second = function(level, line) lines[#lines + 1] = 'second ' .. line end "
        "broken = function() error('on-log failed') end");
    const auto callback = [](const std::string& code) {
        g_lua.loadBuffer("return " + code, "=test");
        g_lua.safeCall(0, 1);
        return g_lua.popValue<Logger::OnLogCallback>();
    };

    g_logger.setOnLog(callback("first"));
    g_logger.warning("one");
    // A logged message waits as an event; the callback sees it only when the dispatcher runs.
    g_dispatcher.poll();
    g_logger.info("two");
    // Replaced before the message's event runs: the new callback receives it.
    g_logger.setOnLog(callback("second"));
    g_dispatcher.poll();
    EXPECT_EQ(eval("table.concat(lines, '|')"), "2:WARNING: one:number|second two");

    // A failing or expired callback reports its failure once; the report is not delivered to it.
    for(const std::string& code : {std::string("broken"), std::string("function() end")}) {
        log.clear();
        g_logger.setOnLog(callback(code));
        // Expires the literal function() end, which nothing holds. The function named broken stays
        // alive through its global and fails by raising instead.
        g_lua.collectGarbage();
        g_logger.info("three");
        // Several rounds give a report that was wrongly fed back time to cause another one, which
        // would push the count above 1.
        for(int i = 0; i < 5; ++i)
            g_dispatcher.poll();
        EXPECT_EQ(countOf(log.text(), "lua function callback failed"), 1u) << code << ": " << log.text();
    }
    g_logger.setOnLog(nullptr);
}

// A failure report longer than a log line reaches the callback cut: it is still known as the
// callback's own.
TEST_F(LuaEventTest, OnLogCallbackSkipsItsOwnFailureCutByTheLog)
{
    LogCapture log;
    // calls is raised before the error, so failed runs are counted as well.
    run("calls = 0 "
        "long = function() calls = calls + 1 error(string.rep('x', 5000)) end");
    g_lua.loadBuffer("return long", "=test");
    g_lua.safeCall(0, 1);
    g_logger.setOnLog(g_lua.popValue<Logger::OnLogCallback>());
    g_logger.info("one");
    for(int i = 0; i < 3; ++i)
        g_dispatcher.poll();
    g_logger.setOnLog(nullptr);

    EXPECT_EQ(countOf(log.text(), "lua function callback failed"), 1u) << log.text().substr(0, 300);
    EXPECT_EQ(eval("tostring(calls)"), "1");
    // The bookkeeping that recognises the callback's own reports must be empty again once the
    // report has been skipped.
    EXPECT_EQ(heldluafunction_detail::pendingOwnFailureReports(), 0u);
}
