#pragma once

// The CreatureType class and the g_creatures table, registered with the client's tables.
void registerCreatureTypeLuaFunctions();
