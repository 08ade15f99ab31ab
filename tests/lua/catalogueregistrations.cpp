#include "luacatalogue.h"

void registerCatalogueBindings()
{
    // LuaInterface::init registers LuaObject. The engine's and the client's registration lists
    // are called here as they are built.
}
