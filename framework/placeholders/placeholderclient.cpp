#include <framework/placeholders/placeholderclient.h>

#include <framework/graphics/shaderluafunctions.h>
#include <framework/graphics/shadermanager.h>
#include <framework/placeholders/placeholderlog.h>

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
