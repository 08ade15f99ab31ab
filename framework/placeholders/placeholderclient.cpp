#include <framework/placeholders/placeholderclient.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/shaderluafunctions.h>
#include <framework/graphics/shadermanager.h>
#include <framework/placeholders/placeholderlog.h>

// The places of the client's objects in the construction order, kept until they exist.
static SingletonMark s_creaturesMark ZX_SINGLETON_ORDER(Creatures)("g_creatures");
static SingletonMark s_townsMark ZX_SINGLETON_ORDER(Towns)("g_towns");
static SingletonMark s_housesMark ZX_SINGLETON_ORDER(Houses)("g_houses");

namespace {

PlaceholderClient::Hook s_startHook = nullptr;
PlaceholderClient::Hook s_stopHook = nullptr;

} // namespace

void PlaceholderClient::setHooks(Hook start, Hook stop)
{
    s_startHook = start;
    s_stopHook = stop;
}

void PlaceholderClient::init(std::vector<std::string>& args)
{
    PlaceholderLog::record("client.init");
    // The shader registry is real: its table is registered and its defaults made as client
    // start does it, after graphics.
    registerShaderManagerLuaFunctions();
    g_shaders.init();
    if(s_startHook)
        s_startHook();
}

void PlaceholderClient::terminate()
{
    PlaceholderLog::record("client.terminate");
    if(s_stopHook)
        s_stopHook();
    g_shaders.terminate();
}
