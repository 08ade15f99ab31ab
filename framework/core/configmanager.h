#pragma once

#include <list>
#include <string>

#include <framework/core/config.h>

/// The settings, saved when the client stops, and the other configuration files that scripts
/// load, create and unload by name. The settings are never in the list of the others.
class ConfigManager
{
public:
    void init();
    /// Saves and drops the settings, then unloads every other config without saving.
    void terminate();

    const ConfigPtr& getSettings() const { return m_settings; }
    /// The settings when the file was read; null otherwise (the settings keep the name, so
    /// terminate writes them to that file).
    ConfigPtr loadSettings(const std::string& file);

    ConfigPtr get(const std::string& file) const;
    /// An already loaded config is returned as it is, without reading the file again.
    ConfigPtr load(const std::string& file);
    /// load, or else a new config saved at once under the name.
    ConfigPtr create(const std::string& file);
    /// Unloads without saving.
    bool unload(const std::string& file);

private:
    ConfigPtr m_settings;
    std::list<ConfigPtr> m_configs;
};

extern ConfigManager g_configs;
