#pragma once

// The parts of the engine's Lua registration, run by Application::registerLuaFunctions in this
// order. Each subsystem's part joins here when the subsystem is wired into the client.
namespace luafunctions {

void registerGlobalFunctions();
void registerPlatform();
void registerApplication();
void registerCoreSingletons();
void registerCoreClasses();
void registerGraphicalApplication();
void registerWindow();

} // namespace luafunctions
