#pragma once

#include <string>
#include <vector>

// Stands in for the client's start and stop (game objects, map and game session) until the
// client's subsystems exist.
class PlaceholderClient
{
public:
    static void init(std::vector<std::string>& args);
    static void terminate();
};
