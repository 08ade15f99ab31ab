// The per-poll bookkeeping (asset check, online and offline transitions, offer expiry, the
// Move and Facing cadence) and the input the arena takes before the interface sees it.
#include <client/arena/arenaclient.h>

#include <client/arena/arenalayout.h>
#include <client/game/game.h>
#include <client/map/mapview.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/logger.h>
#include <framework/platform/platformwindow.h>

namespace {

// Turns the game's online state, the held keys and the mouse into arena messages and prediction
// records. pollTurn() does the connection steps first and the match input last, while
// handleInput() answers true for an event it has taken. Both paths meet in onMouseButton(), which
// turns a press into a shot. Move, Facing and Fire take their numbers from one inputSequence,
// raised before each send, so the predictor is handed rising sequences.
bool keyHeld(PlatformWindow& window, int letter, int arrow)
{
    return window.isKeyPressed(static_cast<Fw::Key>(letter)) || window.isKeyPressed(static_cast<Fw::Key>(arrow));
}

// W+S cancel, and then A+D cancel only when something vertical is left.
int32_t facingIndex(uint8_t held)
{
    // For example, W+D+S (7) loses both vertical bits and leaves 2, index 1, while W+D+A (11)
    // leaves 1, index 0. All four keys, no key or a lone opposing pair give -1, which
    // pollMatchInput() treats as nothing to send.
    if((held & 5) == 5) {
        if((held & 10) == 10)
            return -1;
        held &= static_cast<uint8_t>(~5u);
    } else if((held & 10) == 10) {
        held &= static_cast<uint8_t>(~10u);
    }
    switch(held) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 12: return 4;
    case 6: return 5;
    case 9: return 6;
    case 3: return 7;
    default: return -1;
    }
}

bool inside(const Rect& rect, const Point& point)
{
    return point.x >= rect.left() && point.x <= rect.right() && point.y >= rect.top() && point.y <= rect.bottom();
}

} // namespace

uint8_t arenaHeldDirections()
{
    PlatformWindow& window = ArenaClient::window();
    // Without focus the mask is 0, so keys held for another window do not steer. Opposing keys are
    // both reported here; facingIndex() cancels them for its own use.
    if(!window.hasFocus())
        return 0;
    uint8_t held = 0;
    if(keyHeld(window, 87, 14))
        held |= 1;
    if(keyHeld(window, 68, 17))
        held |= 2;
    if(keyHeld(window, 83, 15))
        held |= 4;
    if(keyHeld(window, 65, 16))
        held |= 8;
    return held;
}

void ArenaClient::pollTurn()
{
    const uint64_t now = elapsedMs();
    // Waits until both asset sets are loaded, then checks once. resetOffline() leaves the verdict
    // alone, so it also holds for later logins.
    if(!assetsChecked && g_things.isDatLoaded() && g_sprites.isLoaded()) {
        assetsChecked = true;
        assetsOk = arenaAssetsMatch();
        if(!assetsOk)
            g_logger.warning(
                "ZAZ Arena: the game assets lack the arena outfits; the arena is unavailable in this client.");
    }
    if(g_game.isOnline() && !helloSent && assetsOk && !failedUntilLogout) {
        send(ArenaNet::makeHelloMessage());
        helloSent = onlinePeriod = awaitingQueueStatus = true;
    }
    // onlinePeriod is cleared by the reset itself, so this runs once after going offline and not
    // on each offline poll.
    if(!g_game.isOnline() && onlinePeriod)
        resetOffline();
    if(offerId != 0 && now >= offerDeadlineMs)
        clearOffer();
    stageName = "local-input";
    pollMatchInput(now);
}

// The only place that ends a failure: the next online period starts over with Hello.
void ArenaClient::resetOffline()
{
    removeActors();
    snapshots.clear();
    predictor.reset();
    lastMatchState = ArenaNet::MatchState();
    updateAbilityBar(nullptr);
    restorePresentation();
    queued = false;
    clearOffer();
    highestOfferId = 0;
    consumedButtons = 0;
    helloSent = onlinePeriod = false;
    failedUntilLogout = false;
    awaitingQueueStatus = false;
    statusHistory.clear();
    resultAtMs = 0;
}

void ArenaClient::pollMatchInput(uint64_t now)
{
    if(inMatch) {
        PlatformWindow& w = window();
        // The release event may not get here, because handleInput() swallows it while the forfeit
        // dialog is open. Reading the button state ends the hold; otherwise the next press would
        // return early on fireHeld.
        if(fireHeld && !w.isMouseButtonPressed(Fw::MouseLeftButton))
            onMouseButton(false, w.hasFocus(), w.getMousePosition());
        const uint8_t held = arenaHeldDirections();
        if(held != lastHeldDirections) {
            heldDirections = lastHeldDirections = held;
            // Both deadlines become due at once, so a change of keys does not wait out the rest of
            // the 80 or 100 ms.
            nextMoveAtMs = nextFacingAtMs = now;
        }
        const ArenaLatestState latest = snapshots.latestFor(localSlot);
        if(latest.valid && latest.state.alive == 0 && held != 0 && now >= nextFacingAtMs) {
            pendingFacing = facingIndex(held);
            nextFacingAtMs = now + 100;
        }
    }
    const ArenaLatestState latest = snapshots.latestFor(localSlot);
    if(!latest.valid)
        return;
    if(pendingFacing >= 0) {
        if(latest.state.alive == 0) {
            ++inputSequence;
            send(
                ArenaNet::makeFacingMessage(latest.state.revision, inputSequence, static_cast<uint8_t>(pendingFacing)));
        }
        // Dropped even when it was not sent, so a facing chosen while alive was 0 does not go out
        // after the player is alive again.
        pendingFacing = -1;
    }
    if(!inMatch || latest.state.alive != 1 || now < nextMoveAtMs)
        return;
    const uint64_t serverTime = snapshots.lastServerTimeMs();
    if(phase == 2) {
        ++inputSequence;
        // Repeating an unchanged direction matters: oneStep() stops a move 1000 ticks after its
        // last record. The input is recorded only after a successful send, so the prediction does
        // not follow one that failed to go out.
        if(send(ArenaNet::makeMoveMessage(latest.state.revision, inputSequence, heldDirections, serverTime)))
            predictor.recordInput(inputSequence, now, true, heldDirections);
        // Counted from now and not from the old deadline, so a late poll causes no burst: due at
        // 1080 but polled at 1095, the next is due at 1175.
        nextMoveAtMs = now + 80;
    } else if(phase == 1 && serverTime != 0) {
        ++inputSequence;
        send(ArenaNet::makeMoveMessage(latest.state.revision, inputSequence, 0, serverTime));
        nextMoveAtMs = now + 80;
    }
}

void ArenaClient::onMouseButton(bool press, bool windowFocused, const Point& position)
{
    if(!g_arena)
        return;
    const uint64_t now = elapsedMs();
    if(!windowFocused) {
        fireHeld = false;
        // Suppression lasts until a release arrives with focus, so a press before that sets
        // fireHeld but does not shoot. The zeroed directions are due at once, which lets a stop go
        // out early.
        fireSuppressed = true;
        heldDirections = lastHeldDirections = 0;
        nextMoveAtMs = now;
        return;
    }
    if(!press) {
        fireHeld = false;
        fireSuppressed = false;
        return;
    }
    if(fireHeld)
        return;
    fireHeld = true;
    const ArenaLatestState latest = snapshots.latestFor(localSlot);
    const ArenaLayout& layout = arenaLayout();
    if(phase != 2 || fireSuppressed || !latest.valid || latest.state.alive != 1 || !inside(layout.view, position) ||
       !mapView)
        return;
    // The view's edges are inclusive, hence the + 1: 0 to 99 is 100 wide, and with a render width
    // of 200 an x of 50 scales to 100. The lower bound of 1 prevents a division by zero.
    const int spanX = std::max(layout.view.right() - layout.view.left() + 1, 1);
    const int spanY = std::max(layout.view.bottom() - layout.view.top() + 1, 1);
    const Point scaled((position.x - layout.view.left()) * layout.renderSize.width() / spanX,
                       (position.y - layout.view.top()) * layout.renderSize.height() / spanY);
    const PointF point = mapView->screenToMapPoint(scaled, layout.renderSize);
    ++inputSequence;
    // A Fire record moves nothing, but its acknowledgement can still serve takeClockSamples() as a
    // clock sample.
    if(send(ArenaNet::makeFireMessage(latest.state.revision, inputSequence, point.x, point.y)))
        predictor.recordInput(inputSequence, now, false, 0);
}

void ArenaClient::onMouseEvent(const InputEvent& event)
{
    try {
        if(event.mouseButton == Fw::MouseLeftButton && (event.type == Fw::MousePress || event.type == Fw::MouseRelease))
            onMouseButton(event.type == Fw::MousePress, window().hasFocus(), event.mousePos);
    } catch(...) {
        fail();
    }
}

bool ArenaClient::handleInput(const InputEvent& event)
{
    const uint64_t now = elapsedMs();
    const int button = event.mouseButton;
    const uint16_t mask = button >= 1 && button <= 15 ? static_cast<uint16_t>(1u << button) : 0;
    // A press taken by a dialog or the leave button also claims its release, so nobody else sees
    // half a click. Buttons outside 1 to 15 have mask 0 and are not tracked.
    if(event.type == Fw::MouseRelease && mask != 0 && (consumedButtons & mask)) {
        consumedButtons &= static_cast<uint16_t>(~mask);
        return true;
    }
    const bool offerShown = readyCheckOpen(now);
    if(offerShown || forfeitDialogOpen) {
        if(event.type == Fw::MousePress && inside(arenaDialogRect(), event.mousePos)) {
            consumedButtons |= mask;
            if(button == Fw::MouseLeftButton) {
                const bool primary = inside(arenaDialogButtonRect(0), event.mousePos);
                const bool secondary = !primary && inside(arenaDialogButtonRect(1), event.mousePos);
                // With both dialogs up the buttons belong to the forfeit dialog; the ready check
                // is answered only when that one is closed.
                if(forfeitDialogOpen && primary) {
                    send(ArenaNet::makeLeaveMessage(matchId));
                    forfeitDialogOpen = false;
                } else if(forfeitDialogOpen && secondary) {
                    forfeitDialogOpen = false;
                } else if(!forfeitDialogOpen && (primary || secondary)) {
                    sendReadyResponse(primary);
                }
            }
            return true;
        }
        // The forfeit dialog swallows everything else, while the ready check lets events other
        // than presses inside its rectangle through.
        if(forfeitDialogOpen)
            return true;
    }
    if(!inMatch) {
        if(event.type == Fw::MousePress && button == Fw::MouseLeftButton && queued &&
           inside(arenaLeaveQueueButtonRect(), event.mousePos)) {
            consumedButtons |= mask;
            send(ArenaNet::makeLeaveMessage(0));
            return true;
        }
        return false;
    }
    if(event.type == Fw::KeyPress && event.keyCode == Fw::KeyEscape)
        forfeitDialogOpen = true;
    else
        onMouseEvent(event);
    return true;
}
