// The engine core's program-wide objects, in their construction order (see singletonorder.h).
// Constructors only set defaults; the application starts each object later.
#include <framework/core/asyncdispatcher.h>
#include <framework/core/clock.h>
#include <framework/core/configmanager.h>
#include <framework/core/crypt.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/core/modulemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/stdext/time.h>

ResourceManager g_resources ZX_SINGLETON_ORDER(Resources);
static SingletonMark s_resourcesMark ZX_SINGLETON_ORDER(Resources)("g_resources");

ModuleManager g_modules ZX_SINGLETON_ORDER(Modules);
static SingletonMark s_modulesMark ZX_SINGLETON_ORDER(Modules)("g_modules");

Logger g_logger ZX_SINGLETON_ORDER(Logger);
static SingletonMark s_loggerMark ZX_SINGLETON_ORDER(Logger)("g_logger");

EventDispatcher g_dispatcher ZX_SINGLETON_ORDER(Dispatcher);
static SingletonMark s_dispatcherMark ZX_SINGLETON_ORDER(Dispatcher)("g_dispatcher");

ConfigManager g_configs ZX_SINGLETON_ORDER(Configs);
static SingletonMark s_configsMark ZX_SINGLETON_ORDER(Configs)("g_configs");

Clock g_clock ZX_SINGLETON_ORDER(Clock);
static SingletonMark s_clockMark ZX_SINGLETON_ORDER(Clock)("g_clock");

AsyncDispatcher g_asyncDispatcher ZX_SINGLETON_ORDER(AsyncDispatcher);
static SingletonMark s_asyncDispatcherMark ZX_SINGLETON_ORDER(AsyncDispatcher)("g_asyncDispatcher");

// The first reading of the monotonic clock fixes the instant every elapsed time counts from.
namespace {
struct StartInstant
{
    stdext::ticks_t micros = stdext::micros();
};
} // namespace
static const StartInstant s_startInstant ZX_SINGLETON_ORDER(StartInstant);
static SingletonMark s_startInstantMark ZX_SINGLETON_ORDER(StartInstant)("start instant");

Crypt g_crypt ZX_SINGLETON_ORDER(Crypt);
static SingletonMark s_cryptMark ZX_SINGLETON_ORDER(Crypt)("g_crypt");
