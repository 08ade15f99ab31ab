/*
 * Starts and stops the client's singletons as two fixed lists of named steps, run strictly in the
 * order written. Both lists go through runSteps, which tells the optional observer about a step
 * and then runs it.
 */
#include <client/client.h>

#include <client/game/game.h>
#include <client/map/creaturemanager.h>
#include <client/map/map.h>
#include <client/map/minimap.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/shadermanager.h>

namespace {

// Stays set until replaced, so it must be set before init for the start steps to be seen.
Client::StepObserver s_observer = nullptr;

struct Step
{
    const char* name;
    void (*run)();
};

void runSteps(std::initializer_list<Step> steps)
{
    for(const Step& step : steps) {
        // Reported ahead of the run, so the last name seen identifies a step that fails midway.
        if(s_observer)
            s_observer(step.name);
        step.run();
    }
}

} // namespace

void Client::setStepObserver(StepObserver observer)
{
    s_observer = observer;
}

void Client::init()
{
    runSteps({
        {"registerLuaFunctions", [] { Client::registerLuaFunctions(); }},
        {"g_map.init", [] { g_map.init(); }},
        {"g_minimap.init", [] { g_minimap.init(); }},
        {"g_game.init", [] { g_game.init(); }},
        {"g_shaders.init", [] { g_shaders.init(); }},
        {"g_things.init", [] { g_things.init(); }},
    });
}

void Client::terminate()
{
    // This is not init reversed: the game goes down before the map, and the shaders go last.
    runSteps({
        {"g_creatures.terminate", [] { g_creatures.terminate(); }},
        {"g_game.terminate", [] { g_game.terminate(); }},
        {"g_map.terminate", [] { g_map.terminate(); }},
        {"g_minimap.clean", [] { g_minimap.clean(); }},
        {"g_things.terminate", [] { g_things.terminate(); }},
        {"g_sprites.terminate", [] { g_sprites.terminate(); }},
        {"g_shaders.terminate", [] { g_shaders.terminate(); }},
    });
}
