// The Lua names of the particles widget. create ignores its arguments and gives a widget
// without parent.
#include <framework/ui/uiluafunctions.h>

#include <framework/lua/luainterface.h>
#include <framework/ui/uiparticles.h>

void registerParticlesWidgetLuaFunctions()
{
    g_lua.registerClass<UIParticles, UIWidget>();
    g_lua.bindClassStaticFunction<UIParticles>("create", [] { return UIParticlesPtr(new UIParticles); });
    g_lua.bindClassMemberFunction<UIParticles>("addEffect", &UIParticles::addEffect);
}
