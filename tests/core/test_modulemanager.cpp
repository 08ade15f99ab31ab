/*
 * Tests how the module manager finds module descriptions, orders them, and loads, unloads and
 * reloads them, from C++ and from Lua. A case writes small modules into the fixture's tree and
 * then discovers them, because a module can be looked up or loaded only after discovery. Most of
 * these modules note their loading and unloading in a trace, so a whole sequence of events is
 * compared as one string. Loading and unloading also reorder the manager's list, and the reload
 * cases use that to set up an awkward order before they act.
 */
#include <framework/core/modulemanager.h>
#include <framework/lua/luainterface.h>

#include <tests/support/moduletree.h>
#include <tests/support/runprogram.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class ModuleManagerTest : public test::ModuleTest
{
protected:
    // A module in a folder of its own that notes its loading and unloading in the trace.
    std::string addTraced(const std::string& name, std::vector<std::pair<std::string, std::string>> keys = {},
                          std::vector<std::string> dependencies = {}, const std::string& folder = std::string())
    {
        // An empty folder means one named after the module. Passing the same folder for two
        // modules puts their descriptions side by side, which the priority test needs.
        return m_tree.addModule(folder.empty() ? name : folder, {.name = name,
                                                                 .keys = std::move(keys),
                                                                 .dependencies = std::move(dependencies),
                                                                 .onLoad = note("load " + name),
                                                                 .onUnload = note("unload " + name)});
    }

    ModulePtr traced(const std::string& name, std::vector<std::string> dependencies = {})
    {
        // Writes and discovers in one step, so the order of the calls to traced() is the initial
        // order of the manager's list.
        return g_modules.discoverModule(addTraced(name, {}, std::move(dependencies)));
    }

    static std::string joined(const std::vector<std::string>& parts)
    {
        std::string text;
        for(const std::string& part : parts)
            text.append(text.empty() ? "" : " ").append(part);
        return text;
    }

    static std::vector<std::string> names(const std::deque<ModulePtr>& modules)
    {
        std::vector<std::string> result;
        for(const ModulePtr& module : modules)
            result.push_back(module->getName());
        return result;
    }
};

TEST_F(ModuleManagerTest, AutoLoadByPriorityThenDiscoveryOrder)
{
    // The modules are added in an order that matches neither their folder names nor their
    // priorities, so a pass cannot come from creation order.
    addTraced("late", {{"autoload", "true"}, {"autoload-priority", "1000"}});
    addTraced("early", {{"autoload", "true"}, {"autoload-priority", "500"}});
    // Equal priorities load in discovery order: folder by folder, file by file.
    addTraced("b", {{"autoload", "true"}, {"autoload-priority", "500"}}, {}, "same");
    addTraced("a", {{"autoload", "true"}, {"autoload-priority", "500"}}, {}, "same");
    addTraced("manual", {{"autoload-priority", "1"}});
    // No priority is given here, so this module shows where the default one falls.
    addTraced("default", {{"autoload", "true"}});

    g_modules.discoverModules();
    // Discovery goes by folder name, so "a" and "b" come last because their folder is "same", and
    // within it the files are sorted although "b" was added first.
    EXPECT_THAT(names(g_modules.getModules()), ElementsAre("default", "early", "late", "manual", "a", "b"));

    // The argument is the highest priority still loaded: the three modules with 500 load, while
    // "late" with 1000 has to wait.
    g_modules.autoLoadModules(999);
    EXPECT_EQ(trace(), "load early load a load b");
    // A second call with a higher limit adds only what is not loaded yet. "default" follows
    // "late", so the default priority lies above 1000 and is still within 9999.
    g_modules.autoLoadModules(9999);
    EXPECT_EQ(trace(), "load early load a load b load late load default");
    // A low priority alone does not load a module; without the autoload key it stays out of both
    // calls.
    EXPECT_FALSE(g_modules.getModule("manual")->isLoaded());
}

TEST_F(ModuleManagerTest, DescriptionsAreFoundOneFolderBelowTheRoot)
{
    // One description lies in the root itself and one two folders down. Only the one directly
    // inside a folder of the root may be found.
    addTraced("top", {{"autoload", "true"}}, {}, ".");
    addTraced("deep", {{"autoload", "true"}}, {}, "outer/inner");
    addTraced("found", {{"autoload", "true"}}, {}, "outer");
    // The text is a valid looking description, but the file extension rules it out.
    m_tree.addFile("outer/readme.txt", "Module\n  name: text\n");
    m_tree.addFile("loose.qzmod", "not a folder");

    g_modules.discoverModules();
    EXPECT_THAT(names(g_modules.getModules()), ElementsAre("found"));
}

TEST_F(ModuleManagerTest, RediscoveryRebuildsTheAutoLoadList)
{
    addTraced("m", {{"autoload", "true"}});
    g_modules.discoverModules();
    // Overwrites the description of the same module, now without auto-loading, while the manager
    // still knows the first one.
    m_tree.addFile("m/m.qzmod", "Module\n  name: m\n  autoload: false\n");
    g_modules.discoverModules();
    g_modules.autoLoadModules(9999);
    // An entry kept from the first discovery would load "m" here. The size check below shows that
    // the known module is updated instead of being added twice.
    EXPECT_EQ(trace(), "");
    EXPECT_EQ(g_modules.getModules().size(), 1u);
    EXPECT_FALSE(g_modules.getModule("m")->isAutoLoad());
}

TEST_F(ModuleManagerTest, LoadOrderPutsTheLastLoadedFirst)
{
    traced("base");
    const ModulePtr app = traced("app", {"base"});
    traced("idle");
    // Loading app first loads base, and each loaded module moves to the front: base goes first,
    // then app passes it, and idle keeps its place behind them.
    ASSERT_TRUE(app->load());
    EXPECT_THAT(names(g_modules.getModules()), ElementsAre("app", "base", "idle"));

    // Unloading runs from the front, so app goes before the base it depends on. Both end up behind
    // idle, which was never loaded and leaves no note.
    g_modules.unloadModules();
    EXPECT_EQ(trace(), "load base load app unload app unload base");
    EXPECT_THAT(names(g_modules.getModules()), ElementsAre("idle", "app", "base"));
}

TEST_F(ModuleManagerTest, ReloadUnloadsDependentsFirstOverSeveralPasses)
{
    traced("base");
    const ModulePtr app = traced("app", {"base"});
    ASSERT_TRUE(app->load());
    // Reloading base puts it before its dependent, so one pass cannot unload both.
    ASSERT_TRUE(g_modules.getModule("base")->reload());
    EXPECT_THAT(names(g_modules.getModules()), ElementsAre("base", "app"));
    run("events = {}");

    // The first pass meets base while app still needs it and can unload only app; the next pass
    // unloads base. Loading then runs in the opposite order, dependency first.
    g_modules.reloadModules();
    EXPECT_EQ(trace(), "unload app unload base load base load app");
    EXPECT_TRUE(app->isLoaded());
}

TEST_F(ModuleManagerTest, ReloadStopsAfterTenPasses)
{
    // m1 <- m2 <- ... <- m12, each depending on the one before.
    const int count = 12;
    const auto name = [](int i) { return std::string("m").append(std::to_string(i)); };
    traced(name(1));
    for(int i = 2; i <= count; ++i)
        traced(name(i), {name(i - 1)});
    // Loading the last module pulls in the whole chain, so all twelve are loaded before the order
    // is changed.
    ASSERT_TRUE(g_modules.getModule(name(count))->load());
    // Reloading from the top down leaves m1 at the front and m12 at the back.
    for(int i = count; i >= 1; --i)
        ASSERT_TRUE(g_modules.getModule(name(i))->reload());
    run("events = {}");

    // Each pass walks from m1 to m12 and can unload only the last module still loaded, since the
    // others have a loaded dependent. Pass 1 takes m12, pass 2 takes m11, and pass 10 takes m3, so
    // m1 and m2 are never unloaded.
    g_modules.reloadModules();
    std::vector<std::string> expected;
    for(int i = count; i >= 3; --i)
        expected.push_back(std::string("unload ").append(name(i)));
    for(int i = 3; i <= count; ++i)
        expected.push_back(std::string("load ").append(name(i)));
    EXPECT_EQ(trace(), joined(expected));
    EXPECT_TRUE(g_modules.getModule(name(1))->isLoaded());
    EXPECT_TRUE(g_modules.getModule(name(2))->isLoaded());
}

TEST_F(ModuleManagerTest, ReloadLeavesModulesThatAreNotReloadable)
{
    g_modules.discoverModule(addTraced("fixed", {{"reloadable", "false"}}));
    const ModulePtr free = traced("free");
    ASSERT_TRUE(g_modules.getModule("fixed")->load());
    ASSERT_TRUE(free->load());
    // The trace is not cleared before this call, so the expected text also holds the two initial
    // loads. Only "free" is unloaded and loaded again.
    g_modules.reloadModules();
    EXPECT_EQ(trace(), "load fixed load free unload free load free");
}

TEST_F(ModuleManagerTest, EnsureModuleLoaded)
{
    const ModulePtr module = traced("needed");
    g_modules.ensureModuleLoaded("needed");
    EXPECT_TRUE(module->isLoaded());

    // This module depends on itself, so it is known but cannot load, whereas "ghost" was never
    // discovered. Both must end the process in the same way.
    traced("broken", {"broken"});
    for(const std::string name : {"ghost", "broken"}) {
        SCOPED_TRACE(name);
        // A fatal line ends the process; the logger writes it to standard output.
        EXPECT_EXIT(
            {
                std::cout.rdbuf(std::cerr.rdbuf());
                g_modules.ensureModuleLoaded(name);
            },
            testing::ExitedWithCode(test::kFatalExitCode), "Unable to load '" + name + "' module");
    }
}

TEST_F(ModuleManagerTest, LookupsAndClear)
{
    const ModulePtr one = traced("one");
    const ModulePtr two = traced("two");
    EXPECT_EQ(g_modules.getModule("two"), two);
    EXPECT_FALSE(g_modules.getModule("three"));
    EXPECT_THAT(g_modules.getModules(), ElementsAre(one, two));

    // Clearing drops the manager's own references without destroying modules that are held
    // elsewhere.
    g_modules.clear();
    EXPECT_TRUE(g_modules.getModules().empty());
    EXPECT_FALSE(g_modules.getModule("one"));
    // Held references still work.
    EXPECT_TRUE(one->load());
}

// The functions the next test calls, bound as the client binds them.
void bindForScripts()
{
    g_lua.registerSingletonClass("g_modules");
    g_lua.bindSingletonFunction("g_modules", "discoverModules", &ModuleManager::discoverModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "autoLoadModules", &ModuleManager::autoLoadModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "unloadModules", &ModuleManager::unloadModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "getModule", &ModuleManager::getModule, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "getModules", &ModuleManager::getModules, &g_modules);
    g_lua.registerClass<Module>();
    g_lua.bindClassMemberFunction<Module>("isLoaded", &Module::isLoaded);
    // Scripts look the function up by this exact string, so it has to match the spelling used in
    // the script of the next test.
    g_lua.bindClassMemberFunction<Module>("isReloadble", &Module::isReloadable);
    g_lua.bindClassMemberFunction<Module>("isSandboxed", &Module::isSandboxed);
    g_lua.bindClassMemberFunction<Module>("getName", &Module::getName);
    g_lua.bindClassMemberFunction<Module>("getAutoLoadPriority", &Module::getAutoLoadPriority);
    g_lua.bindClassMemberFunction<Module>("getSandbox", &Module::getSandbox);
}

// The way the client's scripts use the manager.
TEST_F(ModuleManagerTest, ScriptsDriveDiscoveryAndLoading)
{
    bindForScripts();
    // Both names are plain globals in the script. Because core is sandboxed, they must land in its
    // sandbox and not in the global table.
    m_tree.addFile("core/lib.lua", "function helper() return 'helped' end\nsecret = 7");
    m_tree.addModule("core", {.name = "core",
                              .keys = {{"autoload", "true"}, {"autoload-priority", "10"}, {"sandboxed", "true"}},
                              .scripts = {"lib"}});
    // This module is not sandboxed, so found becomes a global that the test can read. It also
    // proves that require() gives access to what core defined.
    m_tree.addFile("game/main.lua", "local core = require('core')\nfound = core.helper()");
    m_tree.addModule("game", {.name = "game",
                              .keys = {{"autoload", "true"}, {"autoload-priority", "20"}},
                              .dependencies = {"core"},
                              .scripts = {"main.lua"}});

    // The script hands its results over in globals. For core they are the three flags, priority
    // 10, the sandboxed secret 7, the global secret as nil, and the text fetched by game.
    run(R"(
        g_modules.discoverModules()
        g_modules.autoLoadModules(100)
        local core = g_modules.getModule('core')
        result = table.concat({tostring(core:isLoaded()), tostring(core:isSandboxed()), tostring(core:isReloadble()),
                               core:getAutoLoadPriority(), core:getSandbox().secret, tostring(secret), found}, ' ')
        order = {}
        for _, module in ipairs(g_modules.getModules()) do table.insert(order, module:getName()) end
        missing = g_modules.getModule('nothing')
    )");
    EXPECT_EQ(eval("result"), "true true true 10 7 nil helped");
    // core loads first because of its lower priority, so game, loaded last, is at the front.
    EXPECT_EQ(eval("table.concat(order, ' ')"), "game core");
    EXPECT_EQ(eval("missing"), "nil");

    // Unloading also empties the sandbox, so next() finds no first key in it.
    run("g_modules.unloadModules()");
    EXPECT_EQ(eval("next(g_modules.getModule('core'):getSandbox())"), "nil");
}

} // namespace
