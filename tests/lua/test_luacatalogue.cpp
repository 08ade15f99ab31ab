#include "luacatalogue.h"
#include "luatestfixture.h"

#include <map>
#include <set>

#include <algorithm>

#include <gtest/gtest-spi.h>
#include <lua.hpp>

#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/core/scheduledevent.h>

namespace {

// The harness over an interpreter that holds only what a test registers itself.
class LuaCatalogueHarness : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        for(const CatalogueEntry& entry : catalogue().entries)
            m_names[entry.table].insert(entry.name);
    }

    static const Catalogue& catalogue()
    {
        static const Catalogue loaded = Catalogue::load(ZX_SOURCE_DIR "/tests/lua/catalogue");
        return loaded;
    }

    bool globalIsTable(const std::string& name)
    {
        g_lua.getGlobal(name);
        const bool table = g_lua.isTable();
        g_lua.pop();
        return table;
    }

    std::set<std::string> keysOf(const std::string& table)
    {
        std::set<std::string> keys;
        g_lua.getGlobal(table);
        g_lua.pushNil();
        while(g_lua.next(-2)) {
            g_lua.pop();
            keys.insert(g_lua.toString(-1));
        }
        g_lua.pop();
        return keys;
    }

    /// Whether the entry's table (or, for a global, the function) is registered.
    bool isBuilt(const CatalogueEntry& entry)
    {
        if(entry.tableKind != "global")
            return globalIsTable(entry.table);
        return eval("type(" + entry.name + ")") == "function";
    }

    static void reportPending(const std::string& what, const std::vector<std::string>& pending)
    {
        if(pending.empty())
            return;
        std::string list;
        for(const std::string& name : pending)
            list += (list.empty() ? "" : ", ") + name;
        std::cerr << "[ PENDING  ] " << what << " (" << pending.size() << "): " << list << std::endl;
        testing::Test::RecordProperty("pending", list);
    }

    /// Checks every registered class and singleton table (its links and its exact name set)
    /// and every registered global; returns what is not registered yet.
    std::vector<std::string> checkTables()
    {
        std::vector<std::string> pending;
        for(const CatalogueClass& klass : catalogue().classes) {
            if(!globalIsTable(klass.name)) {
                pending.push_back(klass.name);
                continue;
            }
            EXPECT_TRUE(globalIsTable(klass.name + "_fieldmethods")) << klass.name;
            EXPECT_TRUE(globalIsTable(klass.name + "_mt")) << klass.name;
            if(klass.name == klass.base)
                EXPECT_EQ(eval("getmetatable(" + klass.name + ")"), "nil");
            else
                EXPECT_EQ(eval("getmetatable(" + klass.name + ").__index == " + klass.base), "true") << klass.name;
            EXPECT_EQ(keysOf(klass.name), m_names[klass.name]) << klass.name;
        }
        for(const std::string& singleton : catalogue().singletons) {
            if(!globalIsTable(singleton)) {
                pending.push_back(singleton);
                continue;
            }
            EXPECT_EQ(keysOf(singleton), m_names[singleton]) << singleton;
        }
        for(const std::string& name : m_names["_G"]) {
            if(eval("type(" + name + ")") != "function")
                pending.push_back(name);
        }
        return pending;
    }

    /// Calls every registered entry once per parameter with a value that the parameter's cast
    /// rejects (later parameters valid, earlier ones never reached) and checks that the error
    /// names the parameter's type. Returns the number of probes; counts the pending entries.
    size_t probeParameters(size_t& pendingEntries)
    {
        size_t probed = 0;
        pendingEntries = 0;
        for(const CatalogueEntry& entry : catalogue().entries) {
            if(!isBuilt(entry)) {
                ++pendingEntries;
                continue;
            }
            if(entry.raw)
                continue;
            const std::string function = entry.tableKind == "global" ? entry.name : entry.table + "." + entry.name;
            std::vector<std::string> parameters = entry.parameters;
            const bool member = entry.entryKind == "member";
            if(member)
                parameters.insert(parameters.begin(), "object");

            for(size_t k = 0; k < parameters.size(); ++k) {
                const FailingValue failing =
                    member && k == 0 ? FailingValue{"5", "number"} : failingValueFor(parameters[k]);
                if(failing.expression.empty())
                    continue;
                std::string args;
                for(size_t i = 0; i < parameters.size(); ++i)
                    args += ", " + (i < k    ? std::string("nil")
                                    : i == k ? failing.expression
                                             : acceptedValueFor(parameters[i]));
                const std::string message = eval("select(2, pcall(" + function + args + "))");
                // The object's class is the member's declaring class, which the catalogue does not name.
                const std::string expected = "attempt to cast a '" + failing.luaType + "' lua value to '" +
                                             (member && k == 0 ? std::string("stdext::shared_object_ptr<")
                                                               : castTypeNameFor(parameters[k]) + "'");
                EXPECT_NE(message.find(expected), std::string::npos)
                    << entry.table << "." << entry.name << " parameter " << k << " (" << parameters[k]
                    << "): " << message;
                ++probed;
            }
        }
        return probed;
    }

    std::map<std::string, std::set<std::string>> m_names;
};

// The harness over the tables the engine and the client register.
class LuaCatalogueTest : public LuaCatalogueHarness
{
protected:
    void SetUp() override
    {
        LuaCatalogueHarness::SetUp();
        registerCatalogueBindings();
    }
};

} // namespace

TEST_F(LuaCatalogueTest, CatalogueIsComplete)
{
    EXPECT_EQ(catalogue().entries.size(), 1380u);
    EXPECT_EQ(catalogue().classes.size(), 54u);
    EXPECT_EQ(catalogue().singletons.size(), 26u);
}

// The engine and the client register every table of the catalogue, each with exactly its names.
TEST_F(LuaCatalogueTest, EveryTableIsRegisteredWithExactlyItsNames)
{
    const std::vector<std::string> pending = checkTables();
    reportPending("tables and globals not registered", pending);
    EXPECT_TRUE(pending.empty());
}

TEST_F(LuaCatalogueTest, EveryParameterNamesItsTypeWhenTheCastFails)
{
    size_t pendingEntries = 0;
    EXPECT_GT(probeParameters(pendingEntries), 0u);
    EXPECT_EQ(pendingEntries, 0u);
}

// The harness over rows registered the way the engine's list registers them: the logger,
// the dispatcher and its two event classes.
TEST_F(LuaCatalogueHarness, HarnessChecksRegisteredRows)
{
    g_lua.registerSingletonClass("g_logger");
    g_lua.bindSingletonFunction("g_logger", "log", &Logger::log, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "fireOldMessages", &Logger::fireOldMessages, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "setLogFile", &Logger::setLogFile, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "debug", &Logger::debug, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "info", &Logger::info, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "warning", &Logger::warning, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "error", &Logger::error, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "fatal", &Logger::fatal, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "setOnLog", &Logger::setOnLog, &g_logger);
    g_lua.registerSingletonClass("g_dispatcher");
    g_lua.bindSingletonFunction("g_dispatcher", "addEvent", &EventDispatcher::addEvent, &g_dispatcher);
    g_lua.bindSingletonFunction("g_dispatcher", "scheduleEvent", &EventDispatcher::scheduleEvent, &g_dispatcher);
    g_lua.bindSingletonFunction("g_dispatcher", "cycleEvent", &EventDispatcher::cycleEvent, &g_dispatcher);
    g_lua.registerClass<Event>();
    g_lua.bindClassMemberFunction<Event>("cancel", &Event::cancel);
    g_lua.bindClassMemberFunction<Event>("execute", &Event::execute);
    g_lua.bindClassMemberFunction<Event>("isCanceled", &Event::isCanceled);
    g_lua.bindClassMemberFunction<Event>("isExecuted", &Event::isExecuted);
    g_lua.registerClass<ScheduledEvent, Event>();
    g_lua.bindClassMemberFunction<ScheduledEvent>("nextCycle", &ScheduledEvent::nextCycle);
    g_lua.bindClassMemberFunction<ScheduledEvent>("ticks", &ScheduledEvent::ticks);
    g_lua.bindClassMemberFunction<ScheduledEvent>("remainingTicks", &ScheduledEvent::remainingTicks);
    g_lua.bindClassMemberFunction<ScheduledEvent>("delay", &ScheduledEvent::delay);
    g_lua.bindClassMemberFunction<ScheduledEvent>("cyclesExecuted", &ScheduledEvent::cyclesExecuted);
    g_lua.bindClassMemberFunction<ScheduledEvent>("maxCycles", &ScheduledEvent::maxCycles);

    const std::vector<std::string> pending = checkTables();
    for(const char* table : {"g_logger", "g_dispatcher", "Event", "ScheduledEvent"})
        EXPECT_EQ(std::count(pending.begin(), pending.end(), table), 0) << table;
    size_t pendingEntries = 0;
    // Texts never fail. Probed: the objects of LuaObject's 2 typed members, the level of log and
    // the callback of setOnLog, the dispatcher's 3 callbacks and 2 delays, 10 event objects.
    EXPECT_EQ(probeParameters(pendingEntries), 2u + 2 + 5 + 10);
    EXPECT_EQ(pendingEntries, 1380u - 3 - 9 - 3 - 4 - 6);

    // A row registered with the wrong parameter type is found.
    g_lua.bindSingletonFunction("g_dispatcher", "scheduleEvent", &EventDispatcher::addEvent, &g_dispatcher);
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        probeParameters(pendingEntries);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("g_dispatcher.scheduleEvent parameter 1 (int)"),
              std::string::npos);
}
