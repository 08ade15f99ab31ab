#pragma once

// The Lua class Container.
void registerContainerLuaFunctions();
