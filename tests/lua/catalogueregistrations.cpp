#include "luacatalogue.h"

#include <client/client.h>
#include <framework/core/graphicalapplication.h>

void registerCatalogueBindings()
{
    // LuaInterface::init registers LuaObject; the engine's list follows, then the client's.
    g_app.registerLuaFunctions();
    Client::registerLuaFunctions();
}
