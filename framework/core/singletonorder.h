#pragma once

// Construction order of the program-wide objects. Static libraries give no dependable order
// between their units, so every singleton states its place with an initialisation priority;
// destruction runs in the reverse order. Rows follow the order the client relies on: the
// client's objects first, then the network, sound, the application, the window, the user
// interface, graphics, Lua and the engine core, the crypto functions last.
namespace SingletonOrder {

enum Row : int {
    MessageModes = 1,
    Creatures = 2,
    Towns = 3,
    Houses = 4,
    Things = 5,
    Sprites = 6,
    Minimap = 7,
    Map = 8,
    Shaders = 9,
    Game = 10,
    Network = 11,
    Sounds = 12,
    App = 13,
    Mouse = 14,
    Window = 15,
    UI = 16,
    Textures = 17,
    Particles = 18,
    Graphics = 19,
    FrameBuffers = 20,
    Fonts = 21,
    Lua = 22,
    Resources = 23,
    Modules = 24,
    Logger = 25,
    Dispatcher = 26,
    Configs = 27,
    Clock = 28,
    AsyncDispatcher = 29,
    StartInstant = 30,
    Crypt = 31
};

// Priorities up to 100 belong to the toolchain.
constexpr int kFirstPriority = 200;

} // namespace SingletonOrder

#define ZX_SINGLETON_ORDER(row) __attribute__((init_priority(SingletonOrder::kFirstPriority + SingletonOrder::row)))
