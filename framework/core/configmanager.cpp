/*
 * Holds the settings, which init must create before loadSettings can fill them, and a list of
 * other configs found by file name. load searches that list before it reads a file, and create
 * falls back to a new config when load fails.
 */
#include <framework/core/configmanager.h>

#include <framework/core/logger.h>

namespace {

constexpr const char* kNoFileName = "Must provide a configuration file to load.";

} // namespace

void ConfigManager::init()
{
    m_settings = stdext::make_shared_object<Config>();
}

void ConfigManager::terminate()
{
    if(m_settings) {
        // Saved before unload, which clears the name and document that save needs.
        m_settings->save();
        m_settings->unload();
        m_settings = nullptr;
    }
    for(const ConfigPtr& config : m_configs)
        config->unload();
    m_configs.clear();
}

ConfigPtr ConfigManager::loadSettings(const std::string& file)
{
    if(file.empty()) {
        g_logger.error(kNoFileName);
        return nullptr;
    }
    if(m_settings && m_settings->load(file))
        return m_settings;
    return nullptr;
}

ConfigPtr ConfigManager::get(const std::string& file) const
{
    for(const ConfigPtr& config : m_configs) {
        if(config->getFileName() == file)
            return config;
    }
    return nullptr;
}

ConfigPtr ConfigManager::load(const std::string& file)
{
    if(file.empty()) {
        g_logger.error(kNoFileName);
        return nullptr;
    }
    if(ConfigPtr config = get(file))
        return config;

    ConfigPtr config = stdext::make_shared_object<Config>();
    if(!config->load(file))
        return nullptr;
    m_configs.push_back(config);
    return config;
}

ConfigPtr ConfigManager::create(const std::string& file)
{
    if(ConfigPtr config = load(file))
        return config;

    ConfigPtr config = stdext::make_shared_object<Config>();
    // Called for its side effects: the config takes the name save needs, and a file that does not
    // parse is marked to be kept aside.
    config->load(file);
    config->save();
    m_configs.push_back(config);
    return config;
}

bool ConfigManager::unload(const std::string& file)
{
    ConfigPtr config = get(file);
    if(!config)
        return false;
    config->unload();
    // Removed by pointer, as unload has already cleared the name.
    m_configs.remove(config);
    return true;
}
