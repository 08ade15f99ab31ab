// Lua bindings of the application base, the engine core's singletons and its classes.
#include <framework/core/luafunctions.h>

#include <framework/core/clock.h>
#include <framework/core/config.h>
#include <framework/core/configmanager.h>
#include <framework/core/crypt.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/graphicalapplication.h>
#include <framework/core/logger.h>
#include <framework/core/module.h>
#include <framework/core/modulemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/scheduledevent.h>
#include <framework/lua/luainterface.h>
#include <framework/qzml/qzmlnode.h>

// Exposes the application object, the engine's global services and the core classes to Lua
// scripts. For a singleton, a table name is registered first, then C++ member functions are bound
// under it together with the address of the global object they run on. Classes are registered by
// type and bound without an object, since the script's call brings one. The g_app table is filled
// in two steps, by registerApplication and later by registerGraphicalApplication. The code only
// binds and calls none of the bound methods, so singletons may be bound before the classes their
// methods deal in.
void luafunctions::registerApplication()
{
    // The quoted names are the contract with the scripts, and the compiler does not check them: a
    // misspelt one still builds and goes wrong only at run time. A C++ method can be renamed as
    // long as its string here stays the same.
    g_lua.registerSingletonClass("g_app");
    // runClient sets the name, the compact name and the version before it calls g_app.init. It
    // also hands the compact name to g_window.setClassName at that point, once, so a script that
    // changes the compact name later does not repeat that step.
    g_lua.bindSingletonFunction("g_app", "setName", &Application::setName, &g_app);
    g_lua.bindSingletonFunction("g_app", "setCompactName", &Application::setCompactName, &g_app);
    g_lua.bindSingletonFunction("g_app", "setVersion", &Application::setVersion, &g_app);
    g_lua.bindSingletonFunction("g_app", "isRunning", &Application::isRunning, &g_app);
    g_lua.bindSingletonFunction("g_app", "isStopping", &Application::isStopping, &g_app);
    g_lua.bindSingletonFunction("g_app", "getName", &Application::getName, &g_app);
    g_lua.bindSingletonFunction("g_app", "getCompactName", &Application::getCompactName, &g_app);
    g_lua.bindSingletonFunction("g_app", "getVersion", &Application::getVersion, &g_app);
    g_lua.bindSingletonFunction("g_app", "getBuildCompiler", &Application::getBuildCompiler, &g_app);
    g_lua.bindSingletonFunction("g_app", "getBuildDate", &Application::getBuildDate, &g_app);
    g_lua.bindSingletonFunction("g_app", "getBuildRevision", &Application::getBuildRevision, &g_app);
    g_lua.bindSingletonFunction("g_app", "getBuildCommit", &Application::getBuildCommit, &g_app);
    g_lua.bindSingletonFunction("g_app", "getBuildType", &Application::getBuildType, &g_app);
    g_lua.bindSingletonFunction("g_app", "getBuildArch", &Application::getBuildArch, &g_app);
    g_lua.bindSingletonFunction("g_app", "getOs", &Application::getOs, &g_app);
    g_lua.bindSingletonFunction("g_app", "getStartupOptions", &Application::getStartupOptions, &g_app);
    g_lua.bindSingletonFunction("g_app", "exit", &Application::exit, &g_app);
}

// The binder takes the argument and result types from the member pointer. Adding an overload to a
// method bound here makes the plain pointer ambiguous and stops the build until a cast picks one,
// as for encrypt below. Default arguments are not part of a pointer's type, so the binder sees the
// full parameter list.
void luafunctions::registerCoreSingletons()
{
    using EncryptText = std::string (Crypt::*)(const std::string&);
    g_lua.registerSingletonClass("g_crypt");
    g_lua.bindSingletonFunction("g_crypt", "genUUID", &Crypt::genUUID, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "setMachineUUID", &Crypt::setMachineUUID, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "getMachineUUID", &Crypt::getMachineUUID, &g_crypt);
    // The cast picks the form that takes one string and returns a string, because a template
    // cannot choose among overloads by itself. decrypt is bound in the same shape, so the one
    // alias serves both lines.
    g_lua.bindSingletonFunction("g_crypt", "encrypt", static_cast<EncryptText>(&Crypt::encrypt), &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "decrypt", static_cast<EncryptText>(&Crypt::decrypt), &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "sha1Encode", &Crypt::sha1Encode, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "md5Encode", &Crypt::md5Encode, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaGenerateKey", &Crypt::rsaGenerateKey, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaSetPublicKey", &Crypt::rsaSetPublicKey, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaSetPrivateKey", &Crypt::rsaSetPrivateKey, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaCheckKey", &Crypt::rsaCheckKey, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaGetSize", &Crypt::rsaGetSize, &g_crypt);

    g_lua.registerSingletonClass("g_clock");
    g_lua.bindSingletonFunction("g_clock", "micros", &Clock::micros, &g_clock);
    g_lua.bindSingletonFunction("g_clock", "millis", &Clock::millis, &g_clock);
    g_lua.bindSingletonFunction("g_clock", "seconds", &Clock::seconds, &g_clock);

    g_lua.registerSingletonClass("g_configs");
    g_lua.bindSingletonFunction("g_configs", "getSettings", &ConfigManager::getSettings, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "get", &ConfigManager::get, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "loadSettings", &ConfigManager::loadSettings, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "load", &ConfigManager::load, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "unload", &ConfigManager::unload, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "create", &ConfigManager::create, &g_configs);

    g_lua.registerSingletonClass("g_logger");
    // The numbers behind the levels are 0 debug, 1 info, 2 warning, 3 error and 4 fatal. Level 3
    // with a text therefore does the same as error with that text, because the five named
    // functions below only call log with a fixed level. logWithCaller is not bound: it needs the
    // C++ function signature that the logTrace macros supply.
    g_lua.bindSingletonFunction("g_logger", "log", &Logger::log, &g_logger);
    // The replay goes to the watcher, so a script that wants the earlier lines calls setOnLog
    // first and this afterwards. kMaxHistory puts the bound of that history at 1000 entries.
    g_lua.bindSingletonFunction("g_logger", "fireOldMessages", &Logger::fireOldMessages, &g_logger);
    // setLogFileLimit has no binding, so scripts choose the file but not its size limit, which
    // starts at 8 * 1024 * 1024 = 8388608 bytes.
    g_lua.bindSingletonFunction("g_logger", "setLogFile", &Logger::setLogFile, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "setOnLog", &Logger::setOnLog, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "debug", &Logger::debug, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "info", &Logger::info, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "warning", &Logger::warning, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "error", &Logger::error, &g_logger);
    // More than a higher level of error: a fatal message is the one shown through the fatal error
    // hook before the process ends, so a script should not count on anything after this call.
    g_lua.bindSingletonFunction("g_logger", "fatal", &Logger::fatal, &g_logger);

    g_lua.registerSingletonClass("g_modules");
    g_lua.bindSingletonFunction("g_modules", "discoverModules", &ModuleManager::discoverModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "autoLoadModules", &ModuleManager::autoLoadModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "discoverModule", &ModuleManager::discoverModule, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "ensureModuleLoaded", &ModuleManager::ensureModuleLoaded, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "unloadModules", &ModuleManager::unloadModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "reloadModules", &ModuleManager::reloadModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "getModule", &ModuleManager::getModule, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "getModules", &ModuleManager::getModules, &g_modules);

    g_lua.registerSingletonClass("g_dispatcher");
    g_lua.bindSingletonFunction("g_dispatcher", "addEvent", &EventDispatcher::addEvent, &g_dispatcher);
    g_lua.bindSingletonFunction("g_dispatcher", "scheduleEvent", &EventDispatcher::scheduleEvent, &g_dispatcher);
    g_lua.bindSingletonFunction("g_dispatcher", "cycleEvent", &EventDispatcher::cycleEvent, &g_dispatcher);

    g_lua.registerSingletonClass("g_resources");
    g_lua.bindSingletonFunction("g_resources", "addSearchPath", &ResourceManager::addSearchPath, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "setupUserWriteDir", &ResourceManager::setupUserWriteDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "setWriteDir", &ResourceManager::setWriteDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "searchAndAddPackages", &ResourceManager::searchAndAddPackages,
                                &g_resources);
    g_lua.bindSingletonFunction("g_resources", "removeSearchPath", &ResourceManager::removeSearchPath, &g_resources);
    // g_platform has a fileExists too, bound in registerPlatform to Platform instead of
    // ResourceManager. They are separate functions, so the table a script picks decides which one
    // runs.
    g_lua.bindSingletonFunction("g_resources", "fileExists", &ResourceManager::fileExists, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "directoryExists", &ResourceManager::directoryExists, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getRealDir", &ResourceManager::getRealDir, &g_resources);
    // runClient calls findWorkDir with init.lua before it runs that script, and logs a fatal
    // message when the search fails. findWorkDir itself is not bound here, so scripts cannot
    // repeat the search through this table.
    g_lua.bindSingletonFunction("g_resources", "getWorkDir", &ResourceManager::getWorkDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getUserDir", &ResourceManager::getUserDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getWriteDir", &ResourceManager::getWriteDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getSearchPaths", &ResourceManager::getSearchPaths, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getRealPath", &ResourceManager::getRealPath, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "listDirectoryFiles", &ResourceManager::listDirectoryFiles,
                                &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getDirectoryFiles", &ResourceManager::getDirectoryFiles, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "readFileContents", &ResourceManager::readFileContents, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "writeFileContents", &ResourceManager::writeFileContents, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "guessFilePath", &ResourceManager::guessFilePath, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "isFileType", &ResourceManager::isFileType, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getFileTime", &ResourceManager::getFileTime, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "makeDir", &ResourceManager::makeDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "deleteFile", &ResourceManager::deleteFile, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "resolvePath", &ResourceManager::resolvePath, &g_resources);
}

// Registers the C++ classes whose objects scripts can call methods on. The template argument, not
// a string, decides which class a function lands on, so a block copied for a new class needs that
// argument changed on every line along with the member pointer.
void luafunctions::registerCoreClasses()
{
    g_lua.registerClass<Config>();
    g_lua.bindClassMemberFunction<Config>("save", &Config::save);
    g_lua.bindClassMemberFunction<Config>("setValue", &Config::setValue);
    g_lua.bindClassMemberFunction<Config>("setList", &Config::setList);
    g_lua.bindClassMemberFunction<Config>("getValue", &Config::getValue);
    g_lua.bindClassMemberFunction<Config>("getList", &Config::getList);
    g_lua.bindClassMemberFunction<Config>("exists", &Config::exists);
    g_lua.bindClassMemberFunction<Config>("remove", &Config::remove);
    g_lua.bindClassMemberFunction<Config>("setNode", &Config::setNode);
    g_lua.bindClassMemberFunction<Config>("getNode", &Config::getNode);
    g_lua.bindClassMemberFunction<Config>("mergeNode", &Config::mergeNode);
    g_lua.bindClassMemberFunction<Config>("getFileName", &Config::getFileName);

    g_lua.registerClass<Module>();
    g_lua.bindClassMemberFunction<Module>("load", &Module::load);
    g_lua.bindClassMemberFunction<Module>("unload", &Module::unload);
    g_lua.bindClassMemberFunction<Module>("reload", &Module::reload);
    g_lua.bindClassMemberFunction<Module>("canReload", &Module::canReload);
    g_lua.bindClassMemberFunction<Module>("canUnload", &Module::canUnload);
    g_lua.bindClassMemberFunction<Module>("isLoaded", &Module::isLoaded);
    // Scripts know this one under its historical spelling.
    g_lua.bindClassMemberFunction<Module>("isReloadble", &Module::isReloadable);
    g_lua.bindClassMemberFunction<Module>("isSandboxed", &Module::isSandboxed);
    g_lua.bindClassMemberFunction<Module>("getDescription", &Module::getDescription);
    g_lua.bindClassMemberFunction<Module>("getName", &Module::getName);
    g_lua.bindClassMemberFunction<Module>("getAuthor", &Module::getAuthor);
    g_lua.bindClassMemberFunction<Module>("getWebsite", &Module::getWebsite);
    g_lua.bindClassMemberFunction<Module>("getVersion", &Module::getVersion);
    g_lua.bindClassMemberFunction<Module>("getSandbox", &Module::getSandbox);
    g_lua.bindClassMemberFunction<Module>("isAutoLoad", &Module::isAutoLoad);
    g_lua.bindClassMemberFunction<Module>("getAutoLoadPriority", &Module::getAutoLoadPriority);

    g_lua.registerClass<Event>();
    g_lua.bindClassMemberFunction<Event>("cancel", &Event::cancel);
    g_lua.bindClassMemberFunction<Event>("execute", &Event::execute);
    g_lua.bindClassMemberFunction<Event>("isCanceled", &Event::isCanceled);
    g_lua.bindClassMemberFunction<Event>("isExecuted", &Event::isExecuted);

    // The second argument names Event as the base, so cancel, execute, isCanceled and isExecuted
    // are not bound again for ScheduledEvent. The Event block has to stay above this line, because
    // the base must be registered before the class under it.
    g_lua.registerClass<ScheduledEvent, Event>();
    g_lua.bindClassMemberFunction<ScheduledEvent>("nextCycle", &ScheduledEvent::nextCycle);
    g_lua.bindClassMemberFunction<ScheduledEvent>("ticks", &ScheduledEvent::ticks);
    g_lua.bindClassMemberFunction<ScheduledEvent>("remainingTicks", &ScheduledEvent::remainingTicks);
    g_lua.bindClassMemberFunction<ScheduledEvent>("delay", &ScheduledEvent::delay);
    g_lua.bindClassMemberFunction<ScheduledEvent>("cyclesExecuted", &ScheduledEvent::cyclesExecuted);
    g_lua.bindClassMemberFunction<ScheduledEvent>("maxCycles", &ScheduledEvent::maxCycles);
}

// Adds to the g_app table that registerApplication created, which is why there is no
// registerSingletonClass here. registerLuaFunctions keeps the two in that order; run first, this
// function would have no table to add to. The methods bound here are reached through
// GraphicalApplication, the earlier ones through Application, and both sets run on the same g_app
// object.
void luafunctions::registerGraphicalApplication()
{
    using App = GraphicalApplication;
    g_lua.bindSingletonFunction("g_app", "setForegroundPaneMaxFps", &App::setForegroundPaneMaxFps, &g_app);
    g_lua.bindSingletonFunction("g_app", "setBackgroundPaneMaxFps", &App::setBackgroundPaneMaxFps, &g_app);
    g_lua.bindSingletonFunction("g_app", "setDisplaySync", &App::setDisplaySync, &g_app);
    g_lua.bindSingletonFunction("g_app", "isDisplaySync", &App::isDisplaySync, &g_app);
    g_lua.bindSingletonFunction("g_app", "getDisplayRefreshRate", &App::getDisplayRefreshRate, &g_app);
    g_lua.bindSingletonFunction("g_app", "getPresentationMode", &App::getPresentationMode, &g_app);
    g_lua.bindSingletonFunction("g_app", "isOnInputEvent", &App::isOnInputEvent, &g_app);
    // These four names differ only in Foreground or Background and in Max. A pointer paired with
    // the wrong string would still compile, so check both halves of a line when changing one.
    g_lua.bindSingletonFunction("g_app", "getForegroundPaneFps", &App::getForegroundPaneFps, &g_app);
    g_lua.bindSingletonFunction("g_app", "getBackgroundPaneFps", &App::getBackgroundPaneFps, &g_app);
    g_lua.bindSingletonFunction("g_app", "getForegroundPaneMaxFps", &App::getForegroundPaneMaxFps, &g_app);
    g_lua.bindSingletonFunction("g_app", "getBackgroundPaneMaxFps", &App::getBackgroundPaneMaxFps, &g_app);
}
