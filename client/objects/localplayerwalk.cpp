// The local player's steps: predicted before the server answers, confirmed or refused by it,
// and the walk to a destination in path segments.
#include <client/objects/localplayer.h>

#include <algorithm>
#include <cstdlib>

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/localplayeractions.h>
#include <framework/core/clock.h>
#include <framework/core/eventdispatcher.h>

namespace {

// The longest path a segment sends at once.
constexpr size_t kMaxAutoWalkDirections = 127;
// Both searches of findAutoWalkPath share this limit.
constexpr int kPathMaxComplexity = 50000;
// No flags: the search without PathAcceptUnseen, tried before the wider one.
constexpr int kStrictSearch = 0;

// Follows the directions one by one to the tile where the path ends; an empty path gives back the
// start.
Position walked(Position position, const std::vector<Qzc::Direction>& path)
{
    for(Qzc::Direction direction : path)
        position = position.stepped(direction);
    return position;
}

} // namespace

// Takes the later of the two ends. A lock set at 1000 for 250 ends at 1250; another set at 1050
// for 100 would end at 1150 and changes nothing.
void LocalPlayer::lockWalk(int millis)
{
    // The expirations are compared, and kept, as 32-bit values.
    m_walkLockExpiration =
        std::max(static_cast<int32>(m_walkLockExpiration), static_cast<int32>(g_clock.millis() + millis));
}

// Judges by time and state alone; the direction is not used, and whether the tile can be entered
// is not checked.
bool LocalPlayer::canWalk(Qzc::Direction)
{
    const int duration = stepDuration();
    // A confirmed step whose time is up ends before anything is judged.
    if(m_walking && !m_preWalking && duration <= walkTimer())
        terminateWalk();

    // The end itself is free: a lock until 1250 refuses at 1249 and allows at 1250.
    if(m_walkLockExpiration != 0 && g_clock.millis() < m_walkLockExpiration)
        return false;
    if(getSpeed() == 0)
        return false;
    const bool autoWalking = m_autoWalkDestination.isValid();
    // A step in progress blocks the next one, except in an auto-walk, which may send its next
    // segment while the last step is still running.
    if(duration > walkTimer() && !autoWalking)
        return false;

    // With no step shown, only a prediction that is still unanswered refuses.
    if(!m_walking)
        return m_lastPrewalkDone || !m_preWalking;

    bool preWalking = m_preWalking;
    // An unanswered prediction is given its duration plus one second: a step of 200 ms blocks
    // until 1200 ms have passed.
    if(m_preWalking && duration + 1000 > walkTimer()) {
        if(!m_lastPrewalkDone)
            return false;
        preWalking = false;
    }
    if(autoWalking)
        return true;
    // Only a prediction that has outlived its wait still counts here. One more step may then be
    // sent, and preWalk marks it as the second, so that the last line refuses a third.
    if(!preWalking)
        return false;
    return !m_secondPreWalk;
}

void LocalPlayer::preWalk(Qzc::Direction direction)
{
    // A new prediction makes an earlier request meaningless; the caller records the new one with
    // setLastWalkRequest afterwards.
    m_lastWalkRequestDirection = Qzc::InvalidDirection;
    // The shown step is not restarted or lengthened, since the player can be only one predicted
    // tile ahead.
    if(m_preWalking) {
        m_secondPreWalk = true;
        return;
    }
    m_preWalking = true;
    // The event belongs to the previous step and must not fire in the middle of this one.
    if(m_serverWalkEndEvent) {
        m_serverWalkEndEvent->cancel();
        m_serverWalkEndEvent = nullptr;
    }
    m_lastPrewalkDone = false;
    m_lastPrewalkDestination = m_position.stepped(direction);
    // The player stays where it is until the server moves it; only the step is shown.
    Creature::walk(m_position, m_lastPrewalkDestination);
}

void LocalPlayer::walk(const Position& oldPos, const Position& newPos)
{
    // The remembered request survives only if this move is exactly the requested step: same start,
    // and the tile next to it in that direction.
    if(m_lastWalkRequestDirection != Qzc::InvalidDirection &&
       !(oldPos == m_lastWalkRequestPosition &&
         newPos == m_lastWalkRequestPosition.stepped(m_lastWalkRequestDirection)))
        m_lastWalkRequestDirection = Qzc::InvalidDirection;

    // Without a prediction the server leads, as when it walks a path. The pending end event is
    // cancelled so that m_serverWalking stays true between steps.
    if(!m_preWalking) {
        m_serverWalking = true;
        cancelServerWalkEndEvent();
        Creature::walk(oldPos, newPos);
        return;
    }

    // Cleared before updateWalk, which would otherwise draw the step as predicted and not let it
    // end.
    m_secondPreWalk = false;
    m_preWalking = false;
    m_lastPrewalkDone = true;
    // The prediction was right: the running step goes on without starting again.
    if(newPos == m_lastPrewalkDestination)
        updateWalk();
    else
        Creature::walk(oldPos, newPos);

    // The retry was timed for a missing answer. Now that the answer is here it is brought forward
    // to the next millisecond.
    if(m_autoWalkContinueEvent && m_autoWalkDestination.isValid()) {
        m_autoWalkContinueEvent->cancel();
        const LocalPlayerPtr player = selfLocal();
        m_autoWalkContinueEvent = g_dispatcher.scheduleEvent(
            [player] {
                // Forgotten first, because autoWalk may schedule a new event, and that handle must
                // not be overwritten.
                player->m_autoWalkContinueEvent = nullptr;
                // Copied because autoWalk takes a reference and can reset the member while it
                // runs.
                const Position destination = player->m_autoWalkDestination;
                if(destination.isValid() && destination.z == player->m_position.z)
                    player->autoWalk(destination);
            },
            1);
    }
}

void LocalPlayer::updateWalkOffset(int totalPixelsWalked)
{
    // A confirmed step between floors has no distance to slide across on the screen, so it gets no
    // offset.
    if(!m_preWalking) {
        if(m_lastStepFromPosition.z != m_lastStepToPosition.z)
            m_walkOffset = Point(0, 0);
        else
            Creature::updateWalkOffset(totalPixelsWalked);
        return;
    }
    // A predicted step moves away from the tile the player still stands on.
    const Qzc::DirectionStep step = Qzc::directionStep(m_direction);
    // The offset grows from zero: with a step of dx 1 and dy 0, 8 pixels walked give (8, 0).
    m_walkOffset = Point(step.dx * totalPixelsWalked, step.dy * totalPixelsWalked);
}

void LocalPlayer::updateWalk()
{
    const int duration = stepDuration();
    const stdext::ticks_t elapsed = walkTimer();
    // Time per pixel: when half the duration has passed, half of kTileSize has been walked. A
    // duration of 0 would mean a division by zero below, so it counts as a full tile, and late
    // updates are capped there too.
    const float pixelTime = duration / static_cast<float>(kTileSize);
    const int pixels =
        pixelTime > 0 ? static_cast<int>(std::min(elapsed / pixelTime, static_cast<float>(kTileSize))) : kTileSize;

    // The legs move for a prediction and for a step on one floor; a confirmed floor change shows
    // the standing phase.
    if(m_preWalking || m_lastStepFromPosition.z == m_lastStepToPosition.z)
        updateWalkAnimation(pixels);
    else
        m_walkAnimationPhase = 0;
    updateWalkOffset(pixels);
    updateWalkingTile();

    // A predicted step waits for the server.
    if(m_walking && !m_preWalking && elapsed >= duration)
        terminateWalk();
}

void LocalPlayer::stopWalk()
{
    m_lastWalkRequestDirection = Qzc::InvalidDirection;
    Creature::stopWalk();
    // The flag and the tile are reset together, so canWalk no longer waits for an answer to the
    // step that was dropped.
    m_lastPrewalkDone = true;
    m_lastPrewalkDestination = Position();
}

void LocalPlayer::terminateWalk()
{
    Creature::terminateWalk();
    m_preWalking = false;
    m_secondPreWalk = false;
    // Idle time counts from the end of the last step.
    m_idleTimer.restart();
    // The server-walking flag is kept for another 100 ms. If the next server step comes within
    // that time, walk cancels the event and the flag does not flicker between steps.
    if(!m_serverWalking)
        return;
    cancelServerWalkEndEvent();
    const LocalPlayerPtr player = selfLocal();
    m_serverWalkEndEvent = g_dispatcher.scheduleEvent(
        [player] {
            player->m_serverWalkEndEvent = nullptr;
            player->m_serverWalking = false;
        },
        100);
}

void LocalPlayer::cancelWalk(Qzc::Direction direction)
{
    m_lastWalkRequestDirection = Qzc::InvalidDirection;
    // Only a predicted step is taken back; one the server has confirmed runs to its end.
    if(m_walking && m_preWalking)
        stopWalk();
    m_lastPrewalkDone = true;
    m_idleTimer.restart();
    lockWalk(250);

    // A refusal does not give up the destination: the walk is stopped and tried again after 500
    // ms, when the 250 ms lock set above has run out.
    if(m_autoWalkDestination.isValid()) {
        LocalPlayerActions::installed().stop();
        scheduleAutoWalk(500);
    }

    if(direction != Qzc::InvalidDirection)
        setDirection(direction);
    callLuaField("onCancelWalk", direction);
}

// Joins a floor change to the step that caused it, so that walking over stairs looks continuous
// instead of starting again.
bool LocalPlayer::continueWalkAcrossFloor()
{
    const Position& position = m_position;
    const Position& oldPosition = m_oldPosition;
    const int dx = position.x - oldPosition.x;
    const int dy = position.y - oldPosition.y;
    // Only a neighbouring tile one floor up or down counts: from (100, 100, 7) to (101, 100, 6) it
    // does, but two floors or two tiles are a jump and end the request.
    if(std::abs(position.z - oldPosition.z) != 1 || std::abs(dx) > 1 || std::abs(dy) > 1) {
        m_lastWalkRequestDirection = Qzc::InvalidDirection;
        return false;
    }

    const stdext::ticks_t now = g_clock.millis();
    // A request one second old or more is taken to have nothing to do with this move.
    const bool requestCounts =
        m_lastWalkRequestDirection != Qzc::InvalidDirection && now - m_lastWalkRequestTime <= 999;
    stdext::ticks_t elapsed = 0;
    // The player may have changed floor from the tile where the step was asked for, or from the
    // next one, if that step had already been made.
    if(requestCounts && (oldPosition == m_lastWalkRequestPosition ||
                         oldPosition == m_lastWalkRequestPosition.stepped(m_lastWalkRequestDirection))) {
        elapsed = now - m_lastWalkRequestTime;
    } else {
        // Without a matching request, the running step gives the elapsed time; if nothing is
        // running, there is nothing to continue.
        if(!m_walking)
            return false;
        elapsed = walkTimer();
    }

    // The move answers whatever was pending, so the prediction, the request and the lock all go;
    // otherwise canWalk could refuse the next held step.
    m_lastWalkRequestDirection = Qzc::InvalidDirection;
    m_preWalking = false;
    m_lastPrewalkDone = true;
    m_secondPreWalk = false;
    m_lastPrewalkDestination = Position();
    m_walkLockExpiration = 0;

    if(dx != 0 || dy != 0) {
        Creature::walk(oldPosition, position);
        // The step began when it was asked for, not now.
        m_walkTimer.adjust(-elapsed);
        // Draws the step at once at the point it has already reached: one asked for 80 ms ago
        // appears 80 ms along.
        updateWalk();
    } else {
        // Straight up or down there is no tile to slide across, so the shown step simply ends.
        Creature::stopWalk();
    }
    LocalPlayerActions::installed().rescheduleHeldWalk();
    return true;
}

void LocalPlayer::onAppear()
{
    Creature::onAppear();
}

void LocalPlayer::onPositionChange(const Position& newPos, const Position& oldPos)
{
    Creature::onPositionChange(newPos, oldPos);
    // A path lies on one floor, so any change of floor makes the rest of it useless.
    if(newPos.z != oldPos.z) {
        stopAutoWalk();
        return;
    }
    if(!m_autoWalkDestination.isValid())
        return;
    // Checked before the segment end, because the last segment ends on the destination and matches
    // both.
    if(newPos == m_autoWalkDestination)
        stopAutoWalk();
    else if(newPos == m_lastAutoWalkPosition)
        autoWalk(m_autoWalkDestination);
}

void LocalPlayer::stopAutoWalk()
{
    m_autoWalkDestination = Position();
    m_lastAutoWalkPosition = Position();
    m_limitedPathUsed = false;
    cancelAutoWalkEvent();
}

// Ends the state at once, without the 100 ms that terminateWalk allows.
void LocalPlayer::stopServerWalk()
{
    m_serverWalking = false;
    cancelServerWalkEndEvent();
}

// Stores time, direction and start together; walk and continueWalkAcrossFloor match later moves
// against all three.
void LocalPlayer::setLastWalkRequest(Qzc::Direction direction)
{
    m_lastWalkRequestTime = g_clock.millis();
    m_lastWalkRequestDirection = direction;
    m_lastWalkRequestPosition = m_position;
}

bool LocalPlayer::hasSight(const Position& position)
{
    const AwareRange& range = g_map.getAwareRange();
    // The limits are exclusive and used on both sides: with a left range of 8, a tile 7 away is in
    // sight and one 8 away is not.
    return std::abs(position.x - m_position.x) < range.left && std::abs(position.y - m_position.y) < range.top &&
           position.z == m_position.z;
}

bool LocalPlayer::autoWalk(const Position& destination)
{
    // Refused without touching a walk in progress, unlike the next check, which ends it.
    if(g_game.getLocalPlayer().get() != this || !LocalPlayerActions::installed().canPerformGameAction())
        return false;
    if(destination.z != m_position.z || getSpeed() == 0) {
        stopAutoWalk();
        return false;
    }

    const int dx = destination.x - m_position.x;
    const int dy = destination.y - m_position.y;
    // In these versions a neighbouring tile is reached with a single ordinary step, and no
    // auto-walk destination is recorded.
    if(g_game.getClientVersion() <= 740 && std::abs(dx) <= 1 && std::abs(dy) <= 1) {
        const Qzc::Direction direction = dx == 0 && dy == 0 ? Qzc::East : getDirectionFromPos(m_position, destination);
        return LocalPlayerActions::installed().walk(direction);
    }

    const int duration = stepDuration();
    if(dx == 0 && dy == 0) {
        // Standing on the destination already; a predicted step may still take the player off it.
        if(m_preWalking && !m_lastPrewalkDone && walkTimer() < duration + 1000) {
            // The destination is kept for the retry. With a duration of 200 and 50 ms elapsed, it
            // comes after 200 - 50 + 1000 = 1150 ms, when the prediction has been answered or
            // given up.
            m_autoWalkDestination = destination;
            m_lastAutoWalkPosition = Position();
            m_limitedPathUsed = false;
            scheduleAutoWalk(static_cast<int>(duration - walkTimer() + 1000));
            return true;
        }
        // The server is told to stop only if a walk was on or pending.
        if(m_autoWalkDestination.isValid() || m_autoWalkContinueEvent)
            LocalPlayerActions::installed().stop();
        stopAutoWalk();
        return true;
    }

    std::vector<Qzc::Direction> path;
    if(!findAutoWalkPath(destination, path))
        return false;

    // Set before canWalk is asked, which lets an auto-walk send its path while a step is still
    // running.
    m_autoWalkDestination = destination;
    m_lastAutoWalkPosition = walked(m_position, path);
    cancelAutoWalkEvent();
    // front is valid because findAutoWalkPath answers true only with at least one direction.
    if(canWalk(path.front())) {
        LocalPlayerActions::installed().autoWalk(path);
        return true;
    }

    // The wait covers both the running step and the lock, and is at least 1 ms. With 120 ms of the
    // step and 200 ms of the lock left, it is 200.
    const stdext::ticks_t lockLeft = m_walkLockExpiration == 0 ? 0 : m_walkLockExpiration - g_clock.millis();
    stdext::ticks_t delay = std::max<stdext::ticks_t>(duration - walkTimer(), std::max<stdext::ticks_t>(lockLeft, 1));
    // An unanswered prediction holds canWalk back for a further second, so an earlier retry would
    // only be refused.
    if(m_preWalking && !m_lastPrewalkDone)
        delay = std::max<stdext::ticks_t>(delay, duration - walkTimer() + 1000);
    scheduleAutoWalk(static_cast<int>(delay));
    return true;
}

bool LocalPlayer::findAutoWalkPath(const Position& destination, std::vector<Qzc::Direction>& path)
{
    bool strictFirst = true;
    // A new destination always starts with the strict search. For the same one, that search is
    // repeated only if it worked before; otherwise each segment would pay for a search that had
    // already failed.
    if(destination == m_autoWalkDestination) {
        strictFirst = m_limitedPathUsed;
    } else {
        m_limitedPathUsed = false;
    }

    if(strictFirst) {
        const auto [directions, result] = g_map.findPath(m_position, destination, kPathMaxComplexity, kStrictSearch);
        if(result == Qzc::PathFound) {
            m_limitedPathUsed = true;
            if(!directions.empty()) {
                // A path of 300 directions sends the first 127; the rest is searched again from
                // the tile where they end.
                path.assign(directions.begin(),
                            directions.begin() + std::min(directions.size(), kMaxAutoWalkDirections));
                return true;
            }
        }
    }

    const auto [directions, result] =
        g_map.findPath(m_position, destination, kPathMaxComplexity, Qzc::PathAcceptUnseen);
    if(result != Qzc::PathFound) {
        // Raised before the walk is cleared, with the search result as a number for the script.
        callLuaField("onAutoWalkFail", static_cast<int>(result));
        stopAutoWalk();
        return false;
    }
    // The wider search may cross unseen ground; only the steps the player can see are taken.
    Position step = m_position;
    // Cut at the first tile out of sight, not filtered, as the directions must stay connected. The
    // next segment starts from there with more of the map known.
    for(Qzc::Direction direction : directions) {
        step = step.stepped(direction);
        if(!hasSight(Position(step.x, step.y, m_position.z)))
            break;
        path.push_back(direction);
    }
    // Even the first tile was out of sight, so there is no step to send and the walk ends.
    if(path.empty()) {
        stopAutoWalk();
        return false;
    }
    return true;
}

void LocalPlayer::scheduleAutoWalk(int delay)
{
    // Replaces a pending retry, so two can never run side by side.
    cancelAutoWalkEvent();
    const LocalPlayerPtr player = selfLocal();
    m_autoWalkContinueEvent = g_dispatcher.scheduleEvent(
        [player] {
            // The event has fired, so its handle is dropped before autoWalk may store a new one.
            player->m_autoWalkContinueEvent = nullptr;
            if(player->m_autoWalkDestination.isValid())
                player->autoWalk(player->m_autoWalkDestination);
        },
        std::max(delay, 1));
}

void LocalPlayer::cancelAutoWalkEvent()
{
    // Does nothing when no event is pending, so callers need not check.
    if(m_autoWalkContinueEvent) {
        m_autoWalkContinueEvent->cancel();
        m_autoWalkContinueEvent = nullptr;
    }
}

// Leaves m_serverWalking as it is; a caller that wants the state ended must clear the flag itself,
// as stopServerWalk does.
void LocalPlayer::cancelServerWalkEndEvent()
{
    if(m_serverWalkEndEvent) {
        m_serverWalkEndEvent->cancel();
        m_serverWalkEndEvent = nullptr;
    }
}
