#include <framework/core/application.h>

#include <clocale>
#include <csignal>
#include <locale>

#include <framework/core/asyncdispatcher.h>
#include <framework/core/configmanager.h>
#include <framework/core/crypt.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/core/modulemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <framework/platform/crashhandler.h>
#include <framework/platform/platform.h>
#include <framework/stdext/format.h>

// Build settings; the build may override them.
#ifndef ZX_BUILD_REVISION
#define ZX_BUILD_REVISION "0"
#endif
#ifndef ZX_BUILD_COMMIT
#define ZX_BUILD_COMMIT "devel"
#endif
#ifndef ZX_BUILD_TYPE
#define ZX_BUILD_TYPE "Release"
#endif
#ifndef ZX_BUILD_ARCH
#define ZX_BUILD_ARCH "x64"
#endif

// The network's shared I/O context is defined with its own library; this mark shows its place
// in the construction order.
static SingletonMark s_networkMark ZX_SINGLETON_ORDER(Network)("network context");

std::atomic<Application*> Application::s_signalTarget = nullptr;
std::atomic<bool> Application::s_closePosted = false;
std::atomic<bool> Application::s_closeRequested = false;

namespace {

void setSignalHandler(int signal, void (*handler)(int))
{
    // The C library's form: on Linux it keeps the handler and restarts interrupted calls; on
    // Windows the first signal resets it, and that first one is all the close needs.
    std::signal(signal, handler);
}

} // namespace

void Application::init(std::vector<std::string>& args)
{
    s_signalTarget = this;
    setSignalHandler(SIGTERM, handleExitSignal);
    setSignalHandler(SIGINT, handleExitSignal);

    installCrashHandler();
    updateCrashReportFacts();

    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");

    g_platform.readCommandLine(args);

    g_asyncDispatcher.init();

    std::string startupOptions;
    for(size_t i = 1; i < args.size(); ++i)
        startupOptions += " " + args[i];
    if(!startupOptions.empty())
        g_logger.info(stdext::format("Startup options: %s", startupOptions));
    m_startupOptions = startupOptions;

    installServiceHooks();

    g_configs.init();
    g_resources.init(args.empty() ? "" : args[0].c_str());
    g_lua.init();
    registerLuaFunctions();
}

void Application::setName(const std::string& name)
{
    m_name = name;
    updateCrashReportFacts();
}

void Application::setVersion(const std::string& version)
{
    m_version = version;
    updateCrashReportFacts();
}

void Application::updateCrashReportFacts() const
{
    setCrashReportFacts(CrashReportFacts{getName(), getVersion(), getBuildCompiler(), getBuildDate(), getBuildType(),
                                         getBuildRevision(), getBuildCommit()});
}

// What the services below the application need to know of it.
void Application::installServiceHooks()
{
    g_resources.setCompactNameProvider([this] { return getCompactName(); });
    g_crypt.setMachineFactsProvider([this] {
        return MachineFacts{getCompactName(), g_platform.getCPUName(), g_platform.getOSName(),
                            g_resources.getUserDir()};
    });
}

void Application::deinit()
{
    g_lua.callGlobalField("g_app", "onTerminate");
    g_modules.unloadModules();
    g_modules.clear();
    g_lua.collectGarbage();
    poll();
    g_asyncDispatcher.terminate();
    g_dispatcher.shutdown();
}

void Application::terminate()
{
    Connection::terminate();
    g_configs.terminate();
    g_resources.terminate();
    g_lua.closeLuaState();
    m_terminated = true;
    setSignalHandler(SIGTERM, SIG_DFL);
    setSignalHandler(SIGINT, SIG_DFL);
}

void Application::poll()
{
    postRequestedClose();
    Connection::poll();
    g_dispatcher.poll();
    // Network work queued by the events starts in the same turn.
    Connection::poll();
}

void Application::exit()
{
    g_lua.callGlobalField<bool>("g_app", "onExit");
    m_stopping = true;
}

void Application::close()
{
    if(!g_lua.callGlobalField<bool>("g_app", "onClose"))
        exit();
}

void Application::handleExitSignal(int signal)
{
    if(signal != SIGINT && signal != SIGTERM)
        return;
    Application* app = s_signalTarget;
    if(s_closePosted || !app || app->m_stopping || app->m_terminated)
        return;
    s_closePosted = true;
    s_closeRequested = true;
}

// The dispatcher is not safe from a signal handler, so the request it noted is posted here,
// on the main thread; the close then runs in this same poll.
void Application::postRequestedClose()
{
    if(s_closeRequested.exchange(false))
        g_dispatcher.addEvent([this] { close(); });
}

std::string Application::getBuildCompiler() const
{
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "gcc " __VERSION__;
#else
    return "unknown";
#endif
}

std::string Application::getBuildDate() const
{
    return __DATE__;
}

std::string Application::getBuildRevision() const
{
    return ZX_BUILD_REVISION;
}

std::string Application::getBuildCommit() const
{
    return ZX_BUILD_COMMIT;
}

std::string Application::getBuildType() const
{
    return ZX_BUILD_TYPE;
}

std::string Application::getBuildArch() const
{
    return ZX_BUILD_ARCH;
}
