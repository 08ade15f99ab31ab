#pragma once

#include <deque>
#include <map>
#include <string>

#include <framework/core/module.h>

/// Finds module descriptions one directory below the root of the virtual file system, keeps
/// one Module per name and loads, unloads and reloads them. The module list is the load
/// order: the most recently loaded module is at the front, unloaded ones go to the back.
class ModuleManager
{
public:
    /// Reads every "*.qzmod" of every top-level directory, in listing order, and rebuilds the
    /// auto-load list from the modules marked for it.
    void discoverModules();
    /// The module described by the file (an existing one of the same name reads it again);
    /// null when the file or its name cannot be read. Failures are logged.
    ModulePtr discoverModule(const std::string& moduleFile);
    /// Loads the auto-load modules of priority up to the maximum, lowest first.
    void autoLoadModules(int maxPriority);
    /// Ends the process when the module is unknown or fails to load.
    void ensureModuleLoaded(const std::string& moduleName);
    /// Unloads every module, most recently loaded first.
    void unloadModules();
    /// Unloads whatever can be unloaded (in up to ten passes, so that modules whose dependents
    /// went in an earlier pass follow), then loads them again, the last unloaded first.
    void reloadModules();

    ModulePtr getModule(const std::string& moduleName) const;
    std::deque<ModulePtr> getModules() const { return m_modules; }

    /// Moves a module that has just loaded to the front, one that has just unloaded to the back.
    /// Taken by value: the reference could be the very entry that is erased.
    void reorderModule(ModulePtr module);
    void clear();

    static constexpr int kReloadPasses = 10;

private:
    std::deque<ModulePtr> m_modules;
    // Equal priorities keep the order of insertion, that of discovery.
    std::multimap<int, ModulePtr> m_autoLoadModules;
};

extern ModuleManager g_modules;
