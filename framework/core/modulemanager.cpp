/*
 * Keeps the shared module list and the priority map that drive loading. Module calls back into
 * reorderModule() whenever it loads or unloads, which changes the list in the middle of an
 * operation, so the loops here that load or unload modules walk copies or local lists. Discovery
 * has to come first, since modules are otherwise found only by name in that list.
 */
#include <framework/core/modulemanager.h>

#include <algorithm>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/stdext/format.h>

void ModuleManager::discoverModules()
{
    m_autoLoadModules.clear();
    for(const std::string& directory : g_resources.listDirectoryFiles("/")) {
        const std::string folder = "/" + directory;
        for(const std::string& file : g_resources.listDirectoryFiles(folder)) {
            if(!g_resources.isFileType(file, "qzmod"))
                continue;
            const ModulePtr module = discoverModule(folder + "/" + file);
            if(module && module->isAutoLoad())
                m_autoLoadModules.emplace(module->getAutoLoadPriority(), module);
        }
    }
}

ModulePtr ModuleManager::discoverModule(const std::string& moduleFile)
{
    ModulePtr module;
    try {
        const QZMLDocumentPtr document = QZMLDocument::parse(moduleFile);
        const QZMLNodePtr moduleNode = document->at("Module");
        const std::string name = moduleNode->valueAt<std::string>("name");

        // A known name reuses its Module, so references held elsewhere stay valid and its loaded
        // state is kept.
        module = getModule(name);
        const bool known = module != nullptr;
        if(!known)
            module = stdext::make_shared_object<Module>(name);
        module->discover(moduleNode);
        // A new module joins the list only once its description has been read in full.
        if(!known)
            m_modules.push_back(module);
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to discover module from file '%s': %s", moduleFile, e.what()));
    }
    return module;
}

void ModuleManager::autoLoadModules(int maxPriority)
{
    // A copy, since loading runs scripts that may discover modules again.
    const std::multimap<int, ModulePtr> autoLoadModules = m_autoLoadModules;
    for(const auto& [priority, module] : autoLoadModules) {
        // The map is sorted by priority, so no later entry can qualify. Calls with rising
        // maximums, say 100 and then 500, load only the additions, as load() returns at once for a
        // loaded module.
        if(priority > maxPriority)
            break;
        module->load();
    }
}

void ModuleManager::ensureModuleLoaded(const std::string& moduleName)
{
    const ModulePtr module = getModule(moduleName);
    if(!module || !module->load())
        g_logger.fatal(stdext::format("Unable to load '%s' module", moduleName));
}

void ModuleManager::unloadModules()
{
    const std::deque<ModulePtr> modules = m_modules;
    for(const ModulePtr& module : modules)
        module->unload();
}

void ModuleManager::reloadModules()
{
    std::deque<ModulePtr> toLoad;
    // If the list runs A, B, C, where B needs A and C needs B, the first pass can unload only C,
    // the second B and the third A. Pushing each to the front leaves A, B, C, so dependencies load
    // first.
    for(int pass = 0; pass < kReloadPasses; ++pass) {
        const std::deque<ModulePtr> modules = m_modules;
        for(const ModulePtr& module : modules) {
            if(module->canUnload()) {
                module->unload();
                toLoad.push_front(module);
            }
        }
    }
    for(const ModulePtr& module : toLoad)
        module->load();
}

ModulePtr ModuleManager::getModule(const std::string& moduleName) const
{
    for(const ModulePtr& module : m_modules) {
        if(module->getName() == moduleName)
            return module;
    }
    return nullptr;
}

void ModuleManager::reorderModule(ModulePtr module)
{
    // The old entry goes before the new one is added, so a module appears once; one not in the
    // list yet is simply added.
    const auto it = std::find(m_modules.begin(), m_modules.end(), module);
    if(it != m_modules.end())
        m_modules.erase(it);
    if(module->isLoaded())
        m_modules.push_front(module);
    else
        m_modules.push_back(module);
}

void ModuleManager::clear()
{
    m_modules.clear();
    m_autoLoadModules.clear();
}
