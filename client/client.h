#pragma once

// The game client's own start and stop: its Lua interface and the client singletons come up
// after the engine's start and go down before the engine's stop.
class Client
{
public:
    // Registers the client's Lua interface, then initialises the map, the minimap, the game
    // session, the shaders and the appearances.
    static void init();
    // Empties the creature types, the game session, the map, the minimap, the appearances, the
    // sprites and the shaders. The houses and towns live until the process ends.
    static void terminate();
    // The client's singletons, global functions and classes, each after its base.
    static void registerLuaFunctions();

    // Called with the name of each start and stop step as it runs, so that a test can record
    // the order; null (the default) records nothing.
    using StepObserver = void (*)(const char* step);
    static void setStepObserver(StepObserver observer);
};
