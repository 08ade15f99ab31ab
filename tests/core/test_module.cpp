/*
 * Takes modules from discovery to unloading, using description files and Lua scripts that the
 * tests write to a file tree. discover writes a description and hands its path to g_modules; load
 * then brings in the dependencies, runs the scripts and the load code, and last loads the
 * load-later modules. The Lua code appends notes to a trace that lasts for the whole test, so an
 * expected trace also holds what ran earlier in it. Errors are checked through captured standard
 * output, as discovering and loading log their failures and report them by their result.
 */
#include <framework/core/modulemanager.h>
#include <framework/lua/luainterface.h>

#include <tests/support/moduletree.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

class ModuleTestBase : public test::ModuleTest
{
protected:
    // Gives null when discovery fails before the module has a name. Without a file name the file
    // is called after the module, as in /mods/bad.qzmod.
    ModulePtr discover(const test::ModuleDescription& description, const std::string& folder = "mods",
                       const std::string& file = std::string())
    {
        return g_modules.discoverModule(m_tree.addModule(folder, description, file));
    }

    // A module that notes its loading and unloading in the trace.
    ModulePtr traced(const std::string& name, std::vector<std::string> dependencies = {},
                     std::vector<std::pair<std::string, std::string>> keys = {})
    {
        return discover({.name = name,
                         .keys = std::move(keys),
                         .dependencies = std::move(dependencies),
                         .onLoad = note("load " + name),
                         .onUnload = note("unload " + name)});
    }
};

using ModuleDescriptionTest = ModuleTestBase;
using ModuleLoadTest = ModuleTestBase;

TEST_F(ModuleDescriptionTest, KeysAndDefaults)
{
    // A description with nothing but a name shows the defaults.
    const ModulePtr plain = discover({.name = "plain"});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getName(), "plain");
    EXPECT_EQ(plain->getDescription(), "none");
    EXPECT_EQ(plain->getAuthor(), "none");
    EXPECT_EQ(plain->getWebsite(), "none");
    EXPECT_EQ(plain->getVersion(), "none");
    EXPECT_FALSE(plain->isAutoLoad());
    EXPECT_EQ(plain->getAutoLoadPriority(), 9999);
    EXPECT_TRUE(plain->isReloadable());
    EXPECT_FALSE(plain->isSandboxed());
    EXPECT_FALSE(plain->isLoaded());

    // Quotes around a value are not part of it, and the priority may be negative.
    const ModulePtr full = discover({.name = "\"full\"",
                                     .keys = {{"description", "\"a module\""},
                                              {"author", "me"},
                                              {"website", "~"},
                                              {"version", "1.2"},
                                              {"autoload", "true"},
                                              {"autoload-priority", "-5"},
                                              {"reloadable", "false"},
                                              {"sandboxed", "true"}},
                                     .dependencies = {"plain"},
                                     .scripts = {"main", "sub/extra.lua", "/top.lua"},
                                     .loadLater = {"later"}},
                                    "full", "full"); // a file name cannot hold quotes everywhere
    ASSERT_TRUE(full);
    EXPECT_EQ(full->getName(), "full");
    EXPECT_EQ(full->getDescription(), "a module");
    EXPECT_EQ(full->getAuthor(), "me");
    EXPECT_EQ(full->getWebsite(), "none"); // the null marker takes the default
    EXPECT_EQ(full->getVersion(), "1.2");
    EXPECT_TRUE(full->isAutoLoad());
    EXPECT_EQ(full->getAutoLoadPriority(), -5);
    EXPECT_FALSE(full->isReloadable());
    EXPECT_TRUE(full->isSandboxed());
    EXPECT_THAT(full->getDependencies(), ElementsAre("plain"));
    // Scripts are taken from the description's own folder unless they begin with "/".
    EXPECT_THAT(full->getScripts(), ElementsAre("/full/main", "/full/sub/extra.lua", "/top.lua"));
    EXPECT_THAT(full->getLoadLater(), ElementsAre("later"));
    // The list keeps the order of discovery: full comes second although its priority number, -5,
    // is lower than plain's 9999.
    EXPECT_THAT(g_modules.getModules(), ElementsAre(plain, full));
}

TEST_F(ModuleDescriptionTest, BadDescriptionsAreReported)
{
    struct Case
    {
        std::string text;
        bool moduleReturned; // a module that failed after its name was read
    };
    // The words yes, 1 and True are no booleans here, and high and 1.5 no priorities; these fail
    // once the name is known, so a module comes back. In the last four the name is missing, the
    // top node is not Module, or the text does not parse, and the result is null even where a name
    // line stands above the fault.
    const std::vector<Case> cases = {
        {"Module\n  name: a\n  autoload: yes\n", true},
        {"Module\n  name: b\n  reloadable: 1\n", true},
        {"Module\n  name: c\n  sandboxed: True\n", true},
        {"Module\n  name: d\n  autoload-priority: high\n", true},
        {"Module\n  name: e\n  autoload-priority: 1.5\n", true},
        {"Module\n  description: no name\n", false},
        {"Mod\n  name: f\n", false},
        {"Module\n   name: g\n", false},
        {"Module\n  name: h\n  dependencies: [a\\q]\n", false},
    };
    for(size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        const std::string file = m_tree.addFile("bad/case" + std::to_string(i) + ".qzmod", cases[i].text);
        // One capture for each case, so that an earlier case's error cannot satisfy this check.
        test::StdoutCapture log;
        const ModulePtr module = g_modules.discoverModule(file);
        EXPECT_EQ(bool(module), cases[i].moduleReturned);
        EXPECT_THAT(log.text(), HasSubstr("ERROR: Unable to discover module from file '" + file + "': "));
    }
    // A module that came back from a failed discovery is not registered either.
    EXPECT_TRUE(g_modules.getModules().empty());

    test::StdoutCapture log;
    EXPECT_FALSE(g_modules.discoverModule("/bad/missing.qzmod"));
    EXPECT_THAT(log.text(), HasSubstr("ERROR: Unable to discover module from file '/bad/missing.qzmod': "));
}

TEST_F(ModuleDescriptionTest, DiscoveringTwiceKeepsOneModuleWithDoubledLists)
{
    m_tree.addFile("twice/main.lua", note("script"));
    const test::ModuleDescription description{.name = "twice", .dependencies = {"dep"}, .scripts = {"main.lua"}};
    const std::string file = m_tree.addModule("twice", description);
    traced("dep");
    // The second discovery finds the module already there and appends the description's lists to
    // the ones it has.
    const ModulePtr first = g_modules.discoverModule(file);
    const ModulePtr second = g_modules.discoverModule(file);
    EXPECT_EQ(first, second);
    EXPECT_EQ(g_modules.getModules().size(), 2u);
    EXPECT_THAT(first->getDependencies(), ElementsAre("dep", "dep"));
    ASSERT_TRUE(first->load());
    // The doubled script runs twice. The doubled dependency is loaded at its first entry, and the
    // second finds it loaded already.
    EXPECT_EQ(trace(), "load dep script script");
}

TEST_F(ModuleLoadTest, ScriptsRunInOrderThenTheLoadCode)
{
    // dofile finds two.lua in the calling script's folder and supplies the extension, as happens
    // for the script entry without one.
    m_tree.addFile("seq/one.lua", note("one") + "\ndofile('two')");
    m_tree.addFile("seq/two.lua", note("two"));
    m_tree.addFile("seq/sub/three.lua", note("three"));
    const ModulePtr module =
        discover({.name = "seq", .scripts = {"one", "sub/three.lua"}, .onLoad = note("onLoad")}, "seq");
    ASSERT_TRUE(module);

    test::StdoutCapture log;
    EXPECT_TRUE(module->load());
    EXPECT_TRUE(module->isLoaded());
    // The second note comes from within the first script's run, ahead of the next script in the
    // list.
    EXPECT_EQ(trace(), "one two three onLoad");
    EXPECT_EQ(log.text(), "");   // the debug line is dropped
    EXPECT_TRUE(module->load()); // already loaded: nothing runs again
    EXPECT_EQ(trace(), "one two three onLoad");
}

TEST_F(ModuleLoadTest, ScriptsThatRediscoverTheirModuleRunOnce)
{
    // Lets Lua code call discoverModule while the module it belongs to is being loaded.
    g_lua.bindGlobalFunction("rediscover", std::function<void(std::string)>(
                                               [](const std::string& file) { g_modules.discoverModule(file); }));
    // Rediscovery appends to the very lists the load is walking.
    const std::string selfFile = m_tree.addModule("self", {.name = "self", .scripts = {"one.lua", "two.lua"}});
    m_tree.addFile("self/one.lua", note("one") + "\nrediscover('" + selfFile + "')");
    m_tree.addFile("self/two.lua", note("two"));
    const ModulePtr self = g_modules.discoverModule(selfFile);
    ASSERT_TRUE(self->load());
    // By now the script list holds one, two, one, two, yet load ran only the entries that were
    // there when it began.
    EXPECT_EQ(trace(), "one two");

    // Only written here, not yet discovered: the load code of the two modules below needs the path
    // of this file.
    const std::string topFile = m_tree.addModule(
        "top", {.name = "top", .dependencies = {"dep"}, .loadLater = {"later"}, .onLoad = note("top")});
    const std::string rediscoverTop = "\nrediscover('" + topFile + "')";
    discover({.name = "dep", .onLoad = note("dep") + rediscoverTop});
    discover({.name = "later", .onLoad = note("later") + rediscoverTop});
    const ModulePtr top = g_modules.discoverModule(topFile);
    ASSERT_TRUE(top->load());
    EXPECT_EQ(trace(), "one two dep top later");
    // One entry from the first discovery, one added by dep's load code and one by later's. None of
    // the additions made dep load again.
    EXPECT_THAT(top->getDependencies(), ElementsAre("dep", "dep", "dep"));
}

TEST_F(ModuleLoadTest, DependencyFailures)
{
    // The first module names itself, lonely names one that does not exist, and a and b name each
    // other.
    traced("self", {"self"});
    traced("lonely", {"ghost"});
    traced("a", {"b"});
    traced("b", {"a"});
    // A cycle that does not pass through the module being loaded.
    traced("x", {"y"});
    traced("y", {"z"});
    traced("z", {"y"});
    // Has no fault of its own and fails only through its dependency.
    traced("broken", {"self"});

    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"self", {"Unable to load module 'self': cannot depend on itself"}},
        {"lonely", {"Unable to load module 'lonely': dependency 'ghost' was not found"}},
        {"a", {"Unable to load module 'a': dependency 'b' is recursively depending on itself"}},
        {"x",
         {"Unable to load module 'y': dependency 'z' is recursively depending on itself",
          "Unable to load module 'x': dependency 'y' has failed to load"}},
        {"broken",
         {"Unable to load module 'self': cannot depend on itself",
          "Unable to load module 'broken': dependency 'self' has failed to load"}},
    };
    // A failed load is not remembered: self fails in its own case and again, with the same
    // message, as the dependency of broken.
    for(const auto& [name, errors] : cases) {
        SCOPED_TRACE(name);
        test::StdoutCapture log;
        const ModulePtr module = g_modules.getModule(name);
        EXPECT_FALSE(module->load());
        EXPECT_FALSE(module->isLoaded());
        // Searching on from the last match checks the order too: the message about the inner
        // module has to come before the one about the module that needs it.
        size_t position = 0;
        for(const std::string& error : errors) {
            const size_t found = log.text().find("ERROR: " + error + "\n", position);
            EXPECT_NE(found, std::string::npos) << error << "\nin:\n" << log.text();
            position = found == std::string::npos ? position : found;
        }
        // A failed load leaves no entry behind in package.loaded.
        EXPECT_EQ(eval("package.loaded['" + name + "']"), "nil");
    }
    // No load code ran in any case: the fault was found among the dependencies, which are handled
    // before the module's own code.
    EXPECT_EQ(trace(), "");
    EXPECT_FALSE(g_modules.getModule("b")->isLoaded());
    // The search for w runs into the cycle of y and z and must end there with false. The flag
    // decides whether indirect dependencies count: x names y, and only y names z.
    EXPECT_FALSE(g_modules.getModule("x")->dependsOn("w", true));
    EXPECT_TRUE(g_modules.getModule("x")->dependsOn("z", true));
    EXPECT_FALSE(g_modules.getModule("x")->dependsOn("z", false));
}

TEST_F(ModuleLoadTest, DependenciesLoadFirstAndStayLoadedWhenTheDependentFails)
{
    m_tree.addFile("fails/main.lua", "error('script broke')");
    traced("base");
    const ModulePtr dependent = discover({.name = "fails", .dependencies = {"base"}, .scripts = {"main.lua"}}, "fails");

    test::StdoutCapture log;
    EXPECT_FALSE(dependent->load());
    EXPECT_THAT(log.text(), HasSubstr("ERROR: Unable to load module 'fails': LUA ERROR:\n"));
    EXPECT_THAT(log.text(), HasSubstr("script broke"));
    // The failure does not roll back base, which had finished loading before the script ran.
    EXPECT_TRUE(g_modules.getModule("base")->isLoaded());
    EXPECT_EQ(trace(), "load base");
}

TEST_F(ModuleLoadTest, SandboxKeepsTheModulesGlobals)
{
    // The note goes into the global table events, so it also shows that sandboxed code can still
    // read globals.
    m_tree.addFile("box/main.lua", "counter = 41\n" + note("sees events"));
    const ModulePtr boxed = discover({.name = "box",
                                      .keys = {{"sandboxed", "true"}},
                                      .scripts = {"main.lua"},
                                      .onLoad = "counter = counter + 1",
                                      .onUnload = "table.insert(events, 'unload ' .. counter)"},
                                     "box");
    m_tree.addFile("open/main.lua", "opened = true");
    const ModulePtr open = discover({.name = "open", .scripts = {"main.lua"}}, "open");

    ASSERT_TRUE(boxed->load());
    ASSERT_TRUE(open->load());
    EXPECT_EQ(trace(), "sees events");
    EXPECT_EQ(eval("counter"), "nil");
    // 41 from the script plus 1 from the load code: both ran in the same sandbox.
    EXPECT_EQ(eval("package.loaded.box.counter"), "42");
    EXPECT_EQ(eval("require('box') == package.loaded.box"), "true");
    // Code run after loading sees the plain globals again.
    run("after = 1");
    // rawget looks only at the sandbox's own fields; a plain lookup would go on to the globals and
    // find 1.
    EXPECT_EQ(eval("rawget(package.loaded.box, 'after')"), "nil");
    // A module that is not sandboxed writes globals, and its sandbox stays empty.
    EXPECT_EQ(eval("opened"), "true");
    EXPECT_EQ(eval("next(package.loaded.open)"), "nil");

    // getSandbox pushes the table and getField the counter above it; popping the number leaves the
    // table on top for setGlobal. The global keeps the table in reach once unload has taken it out
    // of package.loaded.
    boxed->getSandbox(&g_lua);
    g_lua.getField("counter");
    EXPECT_EQ(g_lua.popInteger(), 42);
    g_lua.setGlobal("sandbox");

    // The unload code still sees counter at 42, so it runs before the sandbox is emptied and its
    // entry removed.
    boxed->unload();
    EXPECT_FALSE(boxed->isLoaded());
    EXPECT_EQ(trace(), "sees events unload 42");
    EXPECT_EQ(eval("next(sandbox)"), "nil");
    EXPECT_EQ(eval("package.loaded.box"), "nil");
}

TEST_F(ModuleLoadTest, ASandboxedModuleThatLoadsAnotherKeepsItsLaterScriptsInside)
{
    m_tree.addFile("inner/main.lua", "innerValue = 3");
    // The pointer that discover returns is a temporary. The module lives on because g_modules
    // keeps it, and the raw pointer captured by the function below relies on that.
    Module* inner =
        discover({.name = "inner", .keys = {{"sandboxed", "true"}}, .scripts = {"main.lua"}}, "inner").get();
    g_lua.bindGlobalFunction("loadInner", std::function<bool()>([inner] { return inner->load(); }));
    // inner is loaded in the middle of outer's first script. When that is done, the globals in
    // force have to be outer's sandbox again, not the plain ones, or the scripts that follow would
    // write outside it.
    m_tree.addFile("outer/one.lua", "first = 1\nloadInner()");
    m_tree.addFile("outer/two.lua", "second = 2\ndofile('three')");
    m_tree.addFile("outer/three.lua", "third = 3");
    const ModulePtr outer = discover(
        {.name = "outer", .keys = {{"sandboxed", "true"}}, .scripts = {"one.lua", "two.lua"}, .onLoad = "fourth = 4"},
        "outer");

    ASSERT_TRUE(outer->load());
    ASSERT_TRUE(inner->isLoaded());
    // rawget on _G shows what was really written there; the chain gives nil only if all four are
    // absent.
    EXPECT_EQ(eval("rawget(_G, 'first') or rawget(_G, 'second') or rawget(_G, 'third') or rawget(_G, 'fourth')"),
              "nil");
    EXPECT_EQ(eval("rawget(_G, 'innerValue')"), "nil");
    // 2 + 3 + 4: the second script, the file it runs with dofile and the load code all wrote to
    // outer's sandbox.
    EXPECT_EQ(eval("package.loaded.outer.second + package.loaded.outer.third + package.loaded.outer.fourth"), "9");
    EXPECT_EQ(eval("package.loaded.inner.innerValue"), "3");
    // Once the outer load is over, assignments reach the real globals again.
    run("after = 1");
    EXPECT_EQ(eval("rawget(_G, 'after')"), "1");
}

TEST_F(ModuleLoadTest, FailedSandboxedLoadRestoresTheGlobals)
{
    // The assignment takes effect before the error, which leaves a trace in the sandbox to look
    // for at the end.
    const ModulePtr module =
        discover({.name = "bad", .keys = {{"sandboxed", "true"}}, .onLoad = "partial = true\nerror('no')"});
    test::StdoutCapture log;
    EXPECT_FALSE(module->load());
    // The chunk name points back at the description's line.
    EXPECT_THAT(log.text(), HasSubstr("/mods/bad.qzmod:4:[@onLoad]"));
    run("outside = 1");
    EXPECT_EQ(eval("outside"), "1");
    EXPECT_EQ(eval("package.loaded.bad"), "nil");
    // What the code did before it failed stays in the sandbox.
    module->getSandbox(&g_lua);
    // The value is pushed above the sandbox; popBoolean takes it, and the last pop removes the
    // table that getSandbox pushed.
    g_lua.getField("partial");
    EXPECT_TRUE(g_lua.popBoolean());
    g_lua.pop();
}

TEST_F(ModuleLoadTest, FailingUnloadCodeIsLoggedAndUnloadingGoesOn)
{
    const ModulePtr module = discover({.name = "u", .onLoad = "kept = 1", .onUnload = "error('refused')"});
    ASSERT_TRUE(module->load());
    test::StdoutCapture log;
    module->unload();
    EXPECT_THAT(log.text(), HasSubstr("ERROR: Unable to unload module 'u': "));
    EXPECT_THAT(log.text(), HasSubstr("refused"));
    // The module counts as unloaded in spite of the error, so the second unload below does not try
    // the failing code again.
    EXPECT_FALSE(module->isLoaded());
    EXPECT_EQ(eval("package.loaded.u"), "nil");
    module->unload(); // not loaded: nothing runs
    // reload also works from the unloaded state: there is nothing to unload, and the module is
    // loaded.
    EXPECT_TRUE(module->reload());
    EXPECT_TRUE(module->isLoaded());
}

TEST_F(ModuleLoadTest, LoadLaterModulesFollow)
{
    traced("later");
    // No module is called ghost. Unlike a missing dependency, which makes load fail, a missing
    // load-later module is only logged and load still returns true.
    discover({.name = "first", .loadLater = {"later", "ghost"}, .onLoad = note("load first")});
    test::StdoutCapture log;
    EXPECT_TRUE(g_modules.getModule("first")->load());
    EXPECT_EQ(trace(), "load first load later");
    EXPECT_THAT(log.text(), HasSubstr("ERROR: Unable to find module 'ghost' required by 'first'\n"));
}

TEST_F(ModuleLoadTest, UnloadAndReloadChecks)
{
    const ModulePtr fixed = traced("fixed", {}, {{"reloadable", "false"}});
    const ModulePtr user = traced("user", {"fixed"});
    ASSERT_TRUE(user->load());

    // Two things hold fixed back here: its reloadable key is false, and user, which depends on it,
    // is loaded.
    EXPECT_FALSE(fixed->canUnload());
    EXPECT_FALSE(fixed->canReload());
    EXPECT_TRUE(user->canUnload());
    EXPECT_TRUE(fixed->hasLoadedDependents());

    g_modules.reloadModules();
    // Only user is unloaded and loaded again. fixed stays loaded throughout, so user's second load
    // does not note it again.
    EXPECT_EQ(trace(), "load fixed load user unload user load user");

    fixed->unload(); // its own unload checks nothing
    EXPECT_FALSE(fixed->isLoaded());
    EXPECT_EQ(trace(), "load fixed load user unload user load user unload fixed");

    // base is reloadable, so here the loaded dependent alone blocks the unloading, and canUnload
    // turns true as soon as top is unloaded.
    const ModulePtr base = traced("base");
    const ModulePtr top = traced("top", {"base"});
    ASSERT_TRUE(top->load());
    EXPECT_FALSE(base->canUnload());
    EXPECT_TRUE(base->hasLoadedDependents());
    top->unload();
    EXPECT_TRUE(base->canUnload());
}

} // namespace
