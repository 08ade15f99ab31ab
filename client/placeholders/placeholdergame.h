#pragma once

#include <string>

#include <client/objects/thing.h>

/// Stands in for the open containers and the world name of g_game until the game session
/// keeps them.
class PlaceholderGame
{
public:
    // Like the session's map of open containers, a lookup of an id not open inserts an empty
    // entry under it.
    static ContainerPtr getContainer(int id);
    static void setContainer(int id, const ContainerPtr& container);
    static void clearContainers();
    // No session, no world: empty.
    static std::string getWorldName() { return std::string(); }
};
