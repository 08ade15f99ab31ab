#pragma once

// The fixtures the map file fuzz targets load once: a small appearance file and an item-type
// file over it, a Lua state with the classes map things need, and the map.
#include "fuzzsupport.h"

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <tools/dat/datgenerator.h>
#include <tools/items/itemsgenerator.h>

#include <cstdlib>
#include <string>

namespace fuzzsetup {

// Client ids 100 to 104 with server ids 0x10FD to 0x1101; 104 is not moveable.
inline void loadMapFixtures(const char* prefix)
{
    fuzz::mountWorkDirectory(prefix);
    g_lua.init();
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    g_things.init();
    g_map.init();

    datgen::DatFile dat;
    dat.counts[0] = 104;
    dat.counts[1] = 1;
    dat.at(0, 100).u16(0, 150);
    dat.at(0, 104).flag(13);
    datgen::Layout layout;
    layout.clientVersion = 860;
    g_game.setClientVersion(layout.clientVersion);
    fuzz::writeFile("fuzz.dat", datgen::build(dat, layout));
    if(!g_things.loadDat("fuzz.dat"))
        std::abort();

    itemsgen::QzbFile qzb;
    for(uint16 id = 0; id < 5; ++id)
        qzb.items.push_back(itemsgen::ItemTypeNode().serverId(0x10FD + id).clientId(100 + id));
    fuzz::writeFile("fuzz.qzb", itemsgen::buildQzb(qzb));
    g_things.loadQzb("fuzz.qzb");
    if(!g_things.isQzbLoaded())
        std::abort();
}

} // namespace fuzzsetup
