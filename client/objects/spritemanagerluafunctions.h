#pragma once

// The g_sprites table, registered with the client's tables.
void registerSpriteManagerLuaFunctions();
