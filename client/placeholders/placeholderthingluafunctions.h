#pragma once

// Registers the stand-in Thing class that Creature's Lua class derives from, with the few
// functions scripts and tests need of it until the real class lands.
void registerPlaceholderThingLuaFunctions();
