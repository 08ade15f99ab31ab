/*
 * Holds the one set of walking actions for the whole program; install replaces it as a whole and
 * installed reads it.
 */
#include <client/objects/localplayeractions.h>

#include <utility>

namespace {

// Created on first use, so it is ready even for a caller that runs during static initialization.
LocalPlayerActions& current()
{
    static LocalPlayerActions actions;
    return actions;
}

} // namespace

const LocalPlayerActions& LocalPlayerActions::installed()
{
    return current();
}

void LocalPlayerActions::install(LocalPlayerActions actions)
{
    current() = std::move(actions);
}
