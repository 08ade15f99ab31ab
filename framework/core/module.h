#pragma once

#include <set>
#include <string>
#include <vector>

#include <framework/lua/luaobject.h>
#include <framework/qzml/qzmldeclarations.h>

class Module;
using ModulePtr = stdext::shared_object_ptr<Module>;

/// One script module, described by a ".qzmod" file: its dependencies, its scripts, the code
/// run when it loads and unloads, and a sandbox table that serves as the global environment
/// of its code when the module is sandboxed (names it lacks are read from the globals).
class Module : public LuaObject
{
public:
    /// Needs an open Lua state: the sandbox table is made here.
    explicit Module(const std::string& name);
    ~Module() override;

    /// Reads a description node. Plain fields are overwritten, the three lists are appended
    /// to. Throws QZMLException for a malformed value.
    void discover(const QZMLNodePtr& moduleNode);

    /// Loads the dependencies first, then runs the scripts and the load code. Failures are
    /// logged; what the scripts did before a failure stays done.
    bool load();
    /// Runs the unload code and empties the sandbox. Checks neither reloadable nor dependents.
    void unload();
    bool reload();

    /// Whether the module depends on the name, directly or, when recursive, through the
    /// modules it depends on. Dependency cycles end the search.
    bool dependsOn(const std::string& name, bool recursive) const;
    bool hasLoadedDependents() const;
    bool canReload() const { return m_reloadable && !hasLoadedDependents(); }
    bool canUnload() const { return m_loaded && m_reloadable && !hasLoadedDependents(); }

    /// Lua only: pushes the sandbox table.
    int getSandbox(LuaInterface* lua);

    bool isLoaded() const { return m_loaded; }
    bool isReloadable() const { return m_reloadable; }
    bool isSandboxed() const { return m_sandboxed; }
    bool isAutoLoad() const { return m_autoLoad; }
    int getAutoLoadPriority() const { return m_autoLoadPriority; }
    const std::string& getName() const { return m_name; }
    const std::string& getDescription() const { return m_description; }
    const std::string& getAuthor() const { return m_author; }
    const std::string& getWebsite() const { return m_website; }
    const std::string& getVersion() const { return m_version; }
    const std::vector<std::string>& getDependencies() const { return m_dependencies; }
    const std::vector<std::string>& getScripts() const { return m_scripts; }
    const std::vector<std::string>& getLoadLater() const { return m_loadLater; }

private:
    void loadSteps();
    void loadLaterModules();
    void checkDependency(const std::string& name);
    void runCode(const std::string& code, const std::string& source);
    /// Sets package.loaded[name] to the sandbox, or to nil.
    void setPackageLoaded(bool registered);
    bool dependsOn(const std::string& name, bool recursive, std::set<std::string>& visited) const;

    bool m_loaded = false;
    bool m_autoLoad = false;
    bool m_reloadable = false;
    bool m_sandboxed = false;
    int m_autoLoadPriority = 0;
    int m_sandboxEnv = -1;
    std::string m_onLoadSource;
    std::string m_onLoadCode;
    std::string m_onUnloadSource;
    std::string m_onUnloadCode;
    std::string m_name;
    std::string m_description;
    std::string m_author;
    std::string m_website;
    std::string m_version;
    std::vector<std::string> m_dependencies;
    std::vector<std::string> m_scripts;
    std::vector<std::string> m_loadLater;
};
