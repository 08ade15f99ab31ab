#pragma once

// The Spawn class, registered with the client's tables.
void registerSpawnLuaFunctions();
