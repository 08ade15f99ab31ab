#pragma once

#include <string>
#include <vector>

// Stands in for the client's start and stop (game objects, map and game session) until the
// client's subsystems exist.
class PlaceholderClient
{
public:
    using Hook = void (*)();

    static void init(std::vector<std::string>& args);
    static void terminate();

    // The client's libraries, which the engine may not reach, hand in what they start and stop
    // (their Lua tables); init runs the start hook last, terminate the stop hook first.
    static void setHooks(Hook start, Hook stop);
};
