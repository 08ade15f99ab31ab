#include <framework/core/application.h>
#include <framework/core/luafunctions.h>
#include <framework/graphics/graphicsluafunctions.h>
#include <framework/net/netluafunctions.h>
#include <framework/sound/soundluafunctions.h>
#include <framework/ui/uiluafunctions.h>

// Every Lua base is registered before the classes under it; the window and input come before
// graphics and the user interface, then the network and sound, as each of them is wired in.
void Application::registerLuaFunctions()
{
    luafunctions::registerGlobalFunctions();
    luafunctions::registerPlatform();
    luafunctions::registerApplication();
    luafunctions::registerCoreSingletons();
    luafunctions::registerCoreClasses();
    luafunctions::registerGraphicalApplication();
    luafunctions::registerWindow();
    registerGraphicsLuaFunctions();
    registerUiLuaFunctions();
    registerNetLuaFunctions();
    registerSoundLuaFunctions();
}
