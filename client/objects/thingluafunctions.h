#pragma once

// The Lua class Thing; the virtual operations dispatch on the object's own class.
void registerThingLuaFunctions();
