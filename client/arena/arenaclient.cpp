/*
 * Creates and tears down the one arena client behind g_arena and answers small questions about its
 * state. start wraps create, which publishes the new instance before build makes the overlay, the
 * ability bar and the map view; a throw midway thus leaves start an object to clean up. shutdown
 * makes the same releases on the normal path. In both, the overlay and map view are detached from
 * the UI and the map before the instance is deleted.
 */
#include <client/arena/arenaclient.h>

#include <string>

#include <client/arena/arenaclientmapview.h>
#include <client/arena/arenadraw.h>
#include <client/game/game.h>
#include <framework/core/graphicalapplication.h>
#include <framework/core/logger.h>
#include <framework/platform/platformwindow.h>
#include <framework/stdext/time.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uiwidget.h>

namespace {

constexpr const char* kAbilityBarFile = "/arena-hud/abilitybar.qzui";

// A panel the arena cannot do without; a style that yields none stops the creation.
UIWidgetPtr makePanel(const UIWidgetPtr& parent, const std::string& id, const Rect& rect)
{
    UIWidgetPtr panel = g_ui.createWidget("Panel", parent);
    if(!panel)
        throw std::runtime_error("arena panel '" + id + "' could not be created");
    panel->setId(id);
    panel->setRect(rect);
    return panel;
}

// Turns a missing child into an exception, so a layout file lacking a needed widget stops the
// arena at creation.
UIWidgetPtr requireChild(const UIWidgetPtr& parent, const std::string& id)
{
    UIWidgetPtr child = parent->getChildById(id);
    if(!child)
        throw ArenaNet::ProtocolError();
    return child;
}

// Four slots "slot1" to "slot4", each with a rank, an upgrade mark and a button holding icon,
// sweep, number and state.
void checkAbilityBar(const UIWidgetPtr& bar)
{
    // The count must be exactly four; an extra child is refused as well as a missing one.
    if(!bar || bar->getChildCount() != 4)
        throw ArenaNet::ProtocolError();
    for(int n = 1; n <= 4; ++n) {
        const UIWidgetPtr slot = requireChild(bar, "slot" + std::to_string(n));
        requireChild(slot, "rank");
        requireChild(slot, "upgrade");
        const UIWidgetPtr button = requireChild(slot, "button");
        for(const char* id : {"icon", "sweep", "number", "state"})
            requireChild(button, id);
    }
}

} // namespace

// The zero point for elapsedMs and elapsedMsExact.
ArenaClient::ArenaClient() : createdAt(stdext::micros()) {}

ArenaClient::~ArenaClient()
{
    arenaForgetAssets();
}

void ArenaClient::start()
{
    try {
        create();
    } catch(...) {
        // Null if the constructor itself threw, as create had not yet published anything.
        if(g_arena) {
            try {
                // Each release has its own try, so an error in one neither skips the next nor
                // replaces the exception rethrown below.
                if(g_arena->overlay)
                    g_arena->overlay->destroy();
            } catch(...) {}
            try {
                if(g_arena->mapView)
                    g_map.removeMapView(g_arena->mapView);
            } catch(...) {}
            g_arena->abilityBar = nullptr;
            g_arena->overlay = nullptr;
            g_arena->mapView = nullptr;
            delete std::exchange(g_arena, nullptr);
        }
        throw;
    }
}

void ArenaClient::create()
{
    ArenaClient* arena = new ArenaClient;
    // Published before build runs, so that start can reach a half-built instance.
    delete std::exchange(g_arena, arena);
    arena->build();
    g_logger.info("ZAZ Arena client ready; arena mode requires server admission (Arena Master).");
}

void ArenaClient::build()
{
    buildOverlay();
    // Loaded into the overlay, which must therefore exist already.
    abilityBar = g_ui.loadUI(kAbilityBarFile, overlay);
    checkAbilityBar(abilityBar);
    abilityBar->setVisible(false);
    overlay->setVisible(false);
    updateAbilityBar(nullptr);
    buildMapView();
}

void ArenaClient::buildOverlay()
{
    // The map panel's 608 by 480 gives 32 pixels a tile, and the bottom strip ends at 700 + 20 =
    // 720, the overlay's height.
    overlay = makePanel(g_ui.getRootWidget(), "arenaNativeOverlay", Rect(0, 0, 640, 720));
    // The 19 by 15 tiles of the match view, and the strip under it.
    makePanel(overlay, "gameMapPanel", Rect(16, 48, 608, 480));
    makePanel(overlay, "gameBottomPanel", Rect(0, 700, 640, 20));
}

void ArenaClient::buildMapView()
{
    mapView = arenaCreateView();
}

// Does nothing without an arena, so it may follow a failed start or an earlier shutdown.
void ArenaClient::shutdown()
{
    if(!g_arena)
        return;
    if(g_arena->overlay)
        g_arena->overlay->destroy();
    g_arena->abilityBar = nullptr;
    g_arena->overlay = nullptr;
    if(g_arena->mapView)
        g_map.removeMapView(g_arena->mapView);
    g_arena->mapView = nullptr;
    // g_arena becomes null before the destructor runs.
    delete std::exchange(g_arena, nullptr);
}

bool ArenaClient::onWindowClose()
{
    if(inMatch && g_game.isOnline())
        g_game.forceLogout();
    return false;
}

void ArenaClient::onFocusChange(bool focused)
{
    if(!focused) {
        consumedButtons = 0;
        fireHeld = false;
        // Stays set until focus is back with the left button up. A press that is still down when
        // the window regains focus returns early below and leaves it set.
        fireSuppressed = true;
        heldDirections = lastHeldDirections = 0;
        nextMoveAtMs = elapsedMs();
        return;
    }
    if(window().isMouseButtonPressed(Fw::MouseLeftButton))
        return;
    fireHeld = false;
    fireSuppressed = false;
}

void ArenaClient::drawOverheadLayer(int tileX, int tileY, int offX, int offY, float s)
{
    if(g_arena)
        g_arena->drawOverhead(tileX, tileY, offX, offY, s);
}

void ArenaClient::clearOffer()
{
    // Must come before offerId is zeroed. The maximum never goes back: with 7 remembered, clearing
    // offer 5, or no offer at all, keeps 7.
    highestOfferId = std::max(highestOfferId, offerId);
    offerConfirmed = false;
    offerId = 0;
    offerAnswer = 0;
}

// A match hides any queue state. Outside one, being queued is enough; otherwise there must be an
// offer, id 0 meaning none, that is confirmed or was answered with 1.
bool ArenaClient::hasQueueState() const
{
    if(inMatch)
        return false;
    if(queued)
        return true;
    return offerId != 0 && (offerConfirmed || offerAnswer == 1);
}

uint64_t ArenaClient::elapsedMs() const
{
    const stdext::ticks_t span = stdext::micros() - createdAt;
    // Whole milliseconds, rounded down: 1999 microseconds give 1. A negative span gives 0 instead
    // of wrapping to a huge unsigned value.
    return span > 0 ? static_cast<uint64_t>(span / 1000) : 0;
}

double ArenaClient::elapsedMsExact() const
{
    const stdext::ticks_t span = stdext::micros() - createdAt;
    return span > 0 ? static_cast<double>(span) / 1000.0 : 0.0;
}

// The pointer leads into lastMatchState, so it must not be kept once that state is replaced; null
// when no player has the slot.
const ArenaNet::MatchPlayer* ArenaClient::matchPlayer(uint32_t slot) const
{
    for(const ArenaNet::MatchPlayer& player : lastMatchState.players) {
        if(player.slot == slot)
            return &player;
    }
    return nullptr;
}

PlatformWindow& ArenaClient::window()
{
    return g_app.getWindow();
}

std::string arenaCountText(uint32_t n)
{
    // Appended rather than "x" + text, which GCC 12 wrongly warns about (-Wrestrict).
    std::string text = "x";
    text += std::to_string(n);
    return text;
}

std::string arenaSecondsText(uint64_t ms)
{
    // 1000 gives "1 s" and 1001 gives "2 s". Testing the remainder rounds up without adding 999
    // first, which could overflow near the type's maximum.
    return std::to_string(ms / 1000 + (ms % 1000 != 0 ? 1 : 0)) + " s";
}
