#include "luacatalogue.h"

#include <framework/core/graphicalapplication.h>
#include <framework/graphics/shaderluafunctions.h>

void registerCatalogueBindings()
{
    // LuaInterface::init registers LuaObject. The engine's list registers the tables of the
    // areas wired into the client; the client's list joins here once it is built.
    g_app.registerLuaFunctions();
    registerShaderManagerLuaFunctions();
}
