// The failure rule: once per online period the arena leaves its view, puts the normal world
// back, logs the game out safely and tells the scripts; every step is guarded so that nothing
// stops the logout.
#include <client/arena/arenaclient.h>

#include <client/arena/arenauiscript.h>
#include <client/game/game.h>
#include <client/map/tile.h>
#include <client/objects/thing.h>
#include <framework/core/graphicalapplication.h>
#include <framework/core/logger.h>
#include <framework/ui/uiwidget.h>

namespace {

constexpr const char* kArenaViewFailedText = "The arena view failed and you were logged out safely. Your character "
                                             "returns to where the match started. Please log in again.";
constexpr const char* kArenaFailedText = "The arena failed and you were logged out safely. Please log in again.";

bool isBackOnItsTile(const ThingPtr& thing)
{
    const TilePtr tile = thing->getTile();
    return tile && tile->getThingStackPos(thing) >= 0;
}

} // namespace

void ArenaClient::fail()
{
    if(!g_arena || failedUntilLogout)
        return;
    const bool wasInArena = inMatch || enteringMatch;
    failedUntilLogout = true;
    heldDirections = 0;
    pendingFacing = -1;
    try {
        removeActors();
    } catch(...) {}
    if(wasInArena)
        restoreWorld();
    try {
        snapshots.clear();
        predictor.reset();
        lastMatchState = ArenaNet::MatchState();
        updateAbilityBar(nullptr);
    } catch(...) {}
    if(wasInArena) {
        try {
            restorePresentation();
        } catch(...) {}
    }
    enteringMatch = false;
    queued = false;
    inMatch = false;
    forfeitDialogOpen = false;
    consumedButtons = 0;
    clearOffer();
    statusHistory.clear();
    resultAtMs = 0;
    try {
        g_logger.error("ZAZ Arena: client-side arena failure; the arena is off until the next login.");
        if(g_game.isOnline())
            g_game.safeLogout();
        ArenaUiScript::showError(wasInArena ? kArenaViewFailedText : kArenaFailedText);
    } catch(...) {}
}

// The centre first, so the things come back inside the aware range; a thing already back on
// its tile is not added twice. The first error ends the restoring.
void ArenaClient::restoreWorld()
{
    try {
        const CreaturePtr& local = g_game.getLocalPlayer();
        for(const ArenaSavedThing& saved : savedThings) {
            if(local && saved.thing.get() == static_cast<Thing*>(local.get()))
                g_map.setCentralPosition(saved.position);
        }
        for(const ArenaSavedThing& saved : savedThings) {
            if(isBackOnItsTile(saved.thing))
                continue;
            g_map.addThing(saved.thing, saved.position, saved.stackPos);
        }
    } catch(...) {}
}

void ArenaClient::restorePresentation()
{
    if(inMatch || enteringMatch) {
        g_map.setAwareRange(savedAwareRange);
        if(!savedArenaFeature)
            g_game.disableFeature(kArenaFloorFeature);
    }
    enteringMatch = false;
    phase = 0;
    matchId = 0;
    pendingMapMatchId = 0;
    heldDirections = lastHeldDirections = 0;
    inMatch = false;
    forfeitDialogOpen = false;
    shieldBlockUntilMs.fill(0);
    lastHitAtMs.fill(0);
    savedThings.clear();
    if(overlay)
        overlay->setVisible(false);
    ArenaUiScript::setArena(false);
    if(presentationSaved) {
        presentationSaved = false;
        if(displaySyncForced) {
            displaySyncForced = false;
            // The match view switched display sync on; the scripts' restore does not undo that.
            g_app.setDisplaySync(false);
            ArenaUiScript::restorePresentation();
        }
    }
}
