/*
 * Turns a parsed description into name lists and code strings, then runs them in Lua around one
 * sandbox table that is held by reference. load() registers that table in package.loaded, brings
 * in the dependencies, runs the scripts and load code, and then moves the module within g_modules
 * and loads its load-later modules. unload() runs the unload code before it empties the table, as
 * that code may still use it. Dependencies are kept as names and looked up in g_modules when
 * needed, so descriptions can be discovered in any order.
 */
#include <framework/core/module.h>

#include <algorithm>

#include <framework/core/logger.h>
#include <framework/core/modulemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/stdext/string.h>

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The items of a list key (its children that are not null), appended to the list.
void appendListItems(const QZMLNodePtr& moduleNode, const std::string& key, std::vector<std::string>& list,
                     bool resolveAgainstSource = false)
{
    const QZMLNodePtr listNode = moduleNode->get(key);
    if(!listNode)
        return;
    for(const QZMLNodePtr& item : listNode->children()) {
        const std::string text = item->value<std::string>();
        // Script paths are resolved against the file that holds the list; other items, such as
        // module names, are kept as written.
        list.push_back(resolveAgainstSource ? stdext::resolve_path(text, listNode->source()) : text);
    }
}

// Code of a key such as "@onLoad", with the chunk name that points back at its line.
void readCode(const QZMLNodePtr& moduleNode, const std::string& key, std::string& code, std::string& source)
{
    const QZMLNodePtr node = moduleNode->get(key);
    if(!node)
        return;
    code = node->value<std::string>();
    // With source S and tag "@onLoad" this gives "@S:[@onLoad]"; Lua reads the leading "@" as
    // marking a file name and shows the rest in error messages.
    source = "@" + node->source() + ":[" + node->tag() + "]";
}

// Makes a sandbox the environment of every chunk compiled while it lives, then hands back the
// environment that was in effect before: another module's sandbox when that module's script
// does the loading, so the rest of its scripts stay inside it.
class SandboxScope
{
public:
    SandboxScope(bool sandboxed, int sandbox) : m_active(sandboxed)
    {
        if(!m_active)
            return;
        // The thread's environment is what newly compiled chunks receive. It is pushed above the
        // thread, the thread is removed from beneath it, and the table left on top is what ref()
        // keeps.
        g_lua.pushThread();
        g_lua.getEnv();
        g_lua.remove(-2);
        m_outer = g_lua.ref();
        g_lua.setGlobalEnvironment(sandbox);
    }
    // Runs during exception unwinding too, so a script that fails cannot leave its sandbox in
    // effect for later chunks.
    ~SandboxScope()
    {
        if(!m_active)
            return;
        g_lua.setGlobalEnvironment(m_outer);
        g_lua.unref(m_outer);
    }
    // A copy would restore the outer environment and release its reference a second time.
    SandboxScope(const SandboxScope&) = delete;
    SandboxScope& operator=(const SandboxScope&) = delete;

private:
    bool m_active;
    int m_outer = 0;
};

} // namespace

// The table is made even for a module that is not sandboxed, because package.loaded and
// getSandbox() hand it out in either case.
Module::Module(const std::string& name) : m_sandboxEnv(g_lua.newSandboxEnv()), m_name(name) {}

Module::~Module()
{
    g_lua.unref(m_sandboxEnv);
}

void Module::discover(const QZMLNodePtr& moduleNode)
{
    const std::string none = "none";
    m_name = moduleNode->valueAt<std::string>("name");
    m_description = moduleNode->valueAt<std::string>("description", none);
    m_author = moduleNode->valueAt<std::string>("author", none);
    m_website = moduleNode->valueAt<std::string>("website", none);
    m_version = moduleNode->valueAt<std::string>("version", none);
    m_autoLoad = moduleNode->valueAt<bool>("autoload", false);
    m_reloadable = moduleNode->valueAt<bool>("reloadable", true);
    m_sandboxed = moduleNode->valueAt<bool>("sandboxed", false);
    // Without a priority, an auto-load module waits for a pass whose maximum is at least 9999.
    m_autoLoadPriority = moduleNode->valueAt<int>("autoload-priority", 9999);

    appendListItems(moduleNode, "dependencies", m_dependencies);
    appendListItems(moduleNode, "scripts", m_scripts, true);
    appendListItems(moduleNode, "load-later", m_loadLater);

    readCode(moduleNode, "@onLoad", m_onLoadCode, m_onLoadSource);
    readCode(moduleNode, "@onUnload", m_onUnloadCode, m_onUnloadSource);
}

bool Module::load()
{
    // Counts as success, so a dependency shared by several modules runs its scripts once.
    if(m_loaded)
        return true;

    // Scripts may drop the manager's reference while they run.
    const ModulePtr self = static_self_cast<Module>();
    try {
        loadSteps();
    } catch(const stdext::exception& e) {
        // Takes back the entry loadSteps() made at its start. The loaded flag is set only near the
        // end of those steps, so a later load() begins again from the first one.
        setPackageLoaded(false);
        g_logger.error(stdext::format("Unable to load module '%s': %s", m_name, e.what()));
        return false;
    }

    // Done after the dependencies have moved to the front, so this module lands ahead of them and
    // unloadModules() reaches it first.
    g_modules.reorderModule(self);
    loadLaterModules();
    return true;
}

void Module::loadSteps()
{
    // Registered before any script runs, so a require of this module's name from its own scripts
    // finds the table instead of searching for a file.
    setPackageLoaded(true);

    // The lists are walked on copies: a script that rediscovers this module appends to them.
    const std::vector<std::string> dependencies = m_dependencies;
    for(const std::string& dependency : dependencies)
        checkDependency(dependency);

    {
        // Opened only after the dependencies have loaded; otherwise the chunks of a dependency
        // that is not sandboxed would be compiled into this module's sandbox.
        const SandboxScope sandbox(m_sandboxed, m_sandboxEnv);
        const std::vector<std::string> scripts = m_scripts;
        for(const std::string& script : scripts) {
            // Each script runs before the next is compiled, so later scripts can use what earlier
            // ones defined.
            g_lua.loadScript(script);
            g_lua.safeCall(0, 0);
        }
        if(!m_onLoadCode.empty())
            runCode(m_onLoadCode, m_onLoadSource);
    }

    m_loaded = true;
    g_logger.debug(stdext::format("Loaded module '%s'", m_name));
}

void Module::checkDependency(const std::string& name)
{
    if(name == m_name)
        stdext::throw_exception("cannot depend on itself");

    const ModulePtr dependency = g_modules.getModule(name);
    if(!dependency)
        stdext::throw_exception(stdext::format("dependency '%s' was not found", name));
    // Asked before the dependency is loaded, which keeps the mutual recursion with load() finite.
    // If A lists B and B lists A, loading A finds that B depends on "A" and throws before B
    // starts.
    if(dependency->dependsOn(m_name, true))
        stdext::throw_exception(stdext::format("dependency '%s' is recursively depending on itself", name));
    if(!dependency->isLoaded() && !dependency->load())
        stdext::throw_exception(stdext::format("dependency '%s' has failed to load", name));
}

// Runs once this module counts as loaded, so the modules named here may depend on it. A failure
// among them does not change the result of load().
void Module::loadLaterModules()
{
    const std::vector<std::string> loadLater = m_loadLater; // scripts may rediscover this module
    for(const std::string& name : loadLater) {
        if(const ModulePtr module = g_modules.getModule(name)) {
            if(!module->isLoaded())
                module->load();
        } else {
            g_logger.error(stdext::format("Unable to find module '%s' required by '%s'", name, m_name));
        }
    }
}

void Module::unload()
{
    if(!m_loaded)
        return;

    const ModulePtr self = static_self_cast<Module>();
    if(!m_onUnloadCode.empty()) {
        const SandboxScope sandbox(m_sandboxed, m_sandboxEnv);
        try {
            runCode(m_onUnloadCode, m_onUnloadSource);
        } catch(const stdext::exception& e) {
            // Failing unload code is only logged; the sandbox is still emptied and the module
            // still ends up unloaded.
            g_logger.error(stdext::format("Unable to unload module '%s': %s", m_name, e.what()));
        }
    }

    // The table is emptied rather than replaced, so the same reference serves the next load.
    g_lua.getRef(m_sandboxEnv);
    g_lua.clearTable();
    g_lua.pop();
    setPackageLoaded(false);

    m_loaded = false;
    // Must follow the change of m_loaded, which reorderModule() reads to choose the back of the
    // list.
    g_modules.reorderModule(self);
}

bool Module::reload()
{
    // Returns at once for a module that is not loaded, so reload() then amounts to a plain load().
    unload();
    return load();
}

void Module::runCode(const std::string& code, const std::string& source)
{
    g_lua.loadBuffer(code, source);
    if(m_sandboxed) {
        g_lua.getRef(m_sandboxEnv);
        // The compiled chunk lies at -2, below the sandbox table just pushed, and receives that
        // table as its environment.
        g_lua.setEnv(-2);
    }
    g_lua.safeCall(0, 0);
}

void Module::setPackageLoaded(bool registered)
{
    g_lua.getGlobalField("package", "loaded");
    // A script may have replaced package.loaded; a raw set on anything else would raise a Lua
    // error outside any protected call.
    if(g_lua.isTable()) {
        g_lua.pushString(m_name);
        if(registered)
            g_lua.getRef(m_sandboxEnv);
        else
            g_lua.pushNil();
        g_lua.rawSet();
    }
    // Drops the value pushed by getGlobalField, whether or not it was a table; rawSet has already
    // taken the key and value.
    g_lua.pop();
}

bool Module::dependsOn(const std::string& name, bool recursive) const
{
    std::set<std::string> visited;
    return dependsOn(name, recursive, visited);
}

bool Module::dependsOn(const std::string& name, bool recursive, std::set<std::string>& visited) const
{
    // A module already searched adds nothing new; this also ends the search in a cycle.
    if(!visited.insert(m_name).second)
        return false;
    if(contains(m_dependencies, name))
        return true;
    if(!recursive)
        return false;
    // With A listing B, B listing C and C listing B, a search from A for "X" visits A, B and C,
    // then stops when B turns up again. Names without a discovered module are passed over here,
    // having been compared above.
    for(const std::string& dependency : m_dependencies) {
        const ModulePtr module = g_modules.getModule(dependency);
        if(module && module->dependsOn(name, true, visited))
            return true;
    }
    return false;
}

bool Module::hasLoadedDependents() const
{
    for(const ModulePtr& module : g_modules.getModules()) {
        // Only direct dependencies are compared.
        if(module->isLoaded() && contains(module->getDependencies(), m_name))
            return true;
    }
    return false;
}

int Module::getSandbox(LuaInterface* lua)
{
    lua->getRef(m_sandboxEnv);
    // The number of values left on the stack for the Lua caller.
    return 1;
}
