// The player's actions: the checks that guard them, walking (the step, the retry of a refused
// step, the held walk and the auto-walk), attack and follow, talk and the fight modes.
#include <client/game/game.h>

#include <client/arena/arenaclient.h>
#include <client/game/gameevent.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/objects/localplayer.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/graphicalapplication.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/win32window.h>

namespace {

// The error text in autoWalk repeats this number, so the two must change together.
constexpr size_t kMaxAutoWalkDirections = 127;
// Lower bound of the wait between dash steps, for when the ping uses up most of the step duration.
constexpr int kMinDashMillis = 30;
constexpr int kLastRisingSequenceVersion = 962;

// Floor numbers grow downwards: a change of 1 is the floor below, -1 the floor above. Outside 0 to
// 15 there is no tile.
TilePtr tileOnFloor(const Position& position, int floorChange)
{
    const int z = position.z + floorChange;
    if(z < 0 || z > 15)
        return nullptr;
    return g_map.getTile(Position(position.x, position.y, z));
}

} // namespace

bool Game::checkBotProtection() const
{
    // The call passes when protection is off, when the Lua call depth is 0, or while an input
    // event is handled. Any other call is logged with its traceback and refused.
    if(!m_denyBotCall || g_lua.getCppCallDepth() == 0 || g_app.isOnInputEvent())
        return true;
    g_logger.error(g_lua.traceback("caught a lua call to a bot protected game function, the call was cancelled"));
    return false;
}

bool Game::canPerformGameAction() const
{
    // The bot check comes last, so its error is logged only when nothing else forbids the action.
    // A true result also guarantees m_localPlayer and m_protocolGame, which callers then use
    // without a null check.
    return !ArenaClient::isInMatch() && m_online && m_localPlayer && m_localPlayer->getHealthPercent() != 0 &&
           !m_dead && m_protocolGame && m_protocolGame->isConnected() && checkBotProtection();
}

// The delay before a step that may not be taken yet is tried again: what is left of the step
// under way, at least 1 ms.
int Game::nextStepDelay()
{
    // With a duration of 500 and 380 elapsed the delay is 120; with 520 elapsed the -20 becomes 1.
    const float left = static_cast<float>(m_localPlayer->getStepDuration(false, Qzc::InvalidDirection) -
                                          m_localPlayer->getWalkTicksElapsed());
    const int delay = static_cast<int>(left);
    return delay > 0 ? delay : 1;
}

// Returns false in every case, because walk passes it on as its own result: the step was not taken
// now, though a retry may be pending.
bool Game::mayTakeRefusedStep(Qzc::Direction direction, bool interrupted)
{
    // A held walk schedules its own next step, so a retry here would add a second one.
    if(m_heldKey >= 0)
        return false;
    // Repeating the last direction is not queued, unless this call has just interrupted an
    // automatic walk.
    if(direction == m_lastWalkDir && !interrupted)
        return false;
    // Only one retry is kept, so the latest direction wins. It goes through walk again and meets
    // all its checks anew.
    if(m_walkEvent)
        m_walkEvent->cancel();
    m_walkEvent = g_dispatcher.scheduleEvent([this, direction] { walk(direction, false); }, nextStepDelay());
    return false;
}

// A step onto a tile the player cannot predict is still sent where the server may accept it: a
// climb up or down a stack of at least three elevations, or a tile the client does not know.
bool Game::sendsStepWithoutPrediction(const Position& destination)
{
    const TilePtr below = tileOnFloor(destination, 1);
    if(below && below->hasElevation(3))
        return true;
    const TilePtr own = g_map.getTile(m_localPlayer->getPosition());
    const TilePtr above = tileOnFloor(destination, -1);
    if(own && own->hasElevation(3) && above && above->isWalkable())
        return true;
    const TilePtr tile = g_map.getTile(destination);
    return !tile || tile->isEmpty();
}

// Returns true only when a step was sent. A false result may still have cancelled the follow,
// stopped an automatic walk or scheduled a retry.
bool Game::walk(Qzc::Direction direction, bool dash)
{
    if(!canPerformGameAction())
        return false;
    LocalPlayer* player = localPlayer();
    if(!player)
        return false;
    if(isFollowing())
        cancelFollow();

    bool interrupted = false;
    // The stop goes out before the new step, so the server drops the old path first. The flag lets
    // mayTakeRefusedStep retry even the last direction.
    if(player->isAutoWalking() || player->isServerWalking()) {
        m_protocolGame->sendStop();
        player->stopAutoWalk();
        player->stopServerWalk();
        interrupted = true;
    }

    if(dash) {
        // A dash skips canWalk and is limited by this timer while the player is walking. A step of
        // 200 at ping 60 waits 140; a step of 80 would give 20, raised to 30.
        const int least = std::max<int>(kMinDashMillis, player->getStepDuration(false, direction) - getPing());
        if(player->isWalking() && m_dashTimer.elapsedMillis() < least)
            return false;
    } else if(!player->canWalk(direction)) {
        return mayTakeRefusedStep(direction, interrupted);
    }

    const Position destination = player->getPosition().stepped(direction);
    const TilePtr tile = g_map.getTile(destination);
    if(tile && tile->isWalkable()) {
        player->preWalk(direction);
    } else if(sendsStepWithoutPrediction(destination)) {
        // Without a prediction there is no preWalk; the walk is locked instead and the requested
        // direction noted.
        player->lockWalk(250);
        player->setLastWalkRequest(direction);
    } else {
        return false;
    }

    player->stopAutoWalk();
    if(m_clientVersion <= 740) {
        const TilePtr own = g_map.getTile(player->getPosition());
        // A rise of one elevation passes, two do not: from 1 to 2 compares 1 > 1, from 1 to 3
        // compares 2 > 1.
        if(own && tile && tile->getElevation() - 1 > own->getElevation())
            return false;
    }

    raiseGameEvent("onWalk", direction, dash);
    forceWalk(direction);
    if(dash)
        m_dashTimer.restart();
    // Set only after a step was sent; mayTakeRefusedStep compares the next refused direction with
    // it.
    m_lastWalkDir = direction;
    return true;
}

void Game::forceWalk(Qzc::Direction direction)
{
    if(!canPerformGameAction())
        return;
    using Send = void (ProtocolGame::*)();
    // Indexed by the direction value, so the entries must follow the order of Qzc::Direction, with
    // one for each value below InvalidDirection.
    static constexpr Send kSends[] = {&ProtocolGame::sendWalkNorth,     &ProtocolGame::sendWalkEast,
                                      &ProtocolGame::sendWalkSouth,     &ProtocolGame::sendWalkWest,
                                      &ProtocolGame::sendWalkNorthEast, &ProtocolGame::sendWalkSouthEast,
                                      &ProtocolGame::sendWalkSouthWest, &ProtocolGame::sendWalkNorthWest};
    if(direction < Qzc::InvalidDirection)
        (m_protocolGame.get()->*kSends[direction])();
    raiseGameEvent("onForceWalk", direction);
}

bool Game::walkHeld(Qzc::Direction direction, int key)
{
    if(!canPerformGameAction())
        return false;
    // The key is stored before walk runs, so that a refused step is left to the held walk and not
    // queued as a retry.
    m_heldKey = key;
    m_heldDirection = direction;
    // A retry still pending from an earlier key would otherwise add a step in the old direction.
    if(m_walkEvent) {
        m_walkEvent->cancel();
        m_walkEvent = nullptr;
    }
    const bool walked = walk(direction, false);
    // Scheduled even when the first step was refused, so holding the key keeps trying. The delay
    // is taken after walk, and so counts from the step just begun.
    scheduleHeldStep();
    return walked;
}

void Game::scheduleHeldStep()
{
    if(m_keyWalkEvent) {
        m_keyWalkEvent->cancel();
        m_keyWalkEvent = nullptr;
    }
    // A negative key means that no key is held.
    if(m_heldKey < 0 || !m_localPlayer)
        return;
    m_keyWalkEvent = g_dispatcher.scheduleEvent([this] { heldStep(); }, nextStepDelay());
}

// The held walk goes on while its key stays pressed alone in the focused window.
void Game::heldStep()
{
    // This event is the one now running, so it is forgotten first; otherwise scheduleHeldStep
    // would cancel it.
    m_keyWalkEvent = nullptr;
    if(m_heldKey >= 0 && m_online && g_window.hasFocus() && g_window.isKeyPressed(static_cast<Fw::Key>(m_heldKey)) &&
       g_window.getKeyboardModifiers() == 0) {
        walk(m_heldDirection, false);
        scheduleHeldStep();
        return;
    }
    // Ends the held walk and lets mayTakeRefusedStep queue retries again.
    m_heldKey = -1;
}

void Game::stopHeldWalk()
{
    m_heldKey = -1;
    if(m_keyWalkEvent) {
        m_keyWalkEvent->cancel();
        m_keyWalkEvent = nullptr;
    }
}

void Game::autoWalk(const std::vector<Qzc::Direction>& directions)
{
    if(!canPerformGameAction())
        return;
    // A path of 127 directions is accepted; one of 128 is refused whole, not cut short.
    if(directions.size() > kMaxAutoWalkDirections) {
        g_logger.error("Auto walk path too great, the maximum number of directions is 127");
        return;
    }
    LocalPlayer* player = localPlayer();
    if(directions.empty() || !player)
        return;
    if(isFollowing())
        cancelFollow();
    const Qzc::Direction first = directions.front();
    // If the first step cannot be taken yet the whole path is dropped; unlike walk, nothing is
    // retried.
    if(!player->canWalk(first))
        return;

    // A copy, since the first direction may be removed below.
    std::vector<Qzc::Direction> path = directions;
    const TilePtr tile = g_map.getTile(player->getPosition().stepped(first));
    if(tile && tile->isWalkable() && !player->isServerWalking() && !player->isWalking()) {
        player->preWalk(first);
        if(getFeature(Qzc::AutoWalkLeadStep)) {
            // The first step is sent as an ordinary walk and taken off the path, or it would be
            // walked twice: north, east, east becomes a north step and the path east, east.
            forceWalk(first);
            path.erase(path.begin());
        }
    }
    std::vector<int> values(path.begin(), path.end());
    // Scripts receive the path as sent, without a lead step already taken.
    raiseGameEvent("onAutoWalk", values);
    m_protocolGame->sendAutoWalk(path);
}

void Game::turn(Qzc::Direction direction)
{
    if(!canPerformGameAction())
        return;
    using Send = void (ProtocolGame::*)();
    static constexpr Send kSends[] = {&ProtocolGame::sendTurnNorth, &ProtocolGame::sendTurnEast,
                                      &ProtocolGame::sendTurnSouth, &ProtocolGame::sendTurnWest};
    // Only the four straight directions can be turned to; diagonals are ignored. The table relies
    // on north to west being the values 0 to 3.
    if(direction <= Qzc::West)
        (m_protocolGame.get()->*kSends[direction])();
}

void Game::stop()
{
    if(!canPerformGameAction())
        return;
    if(isFollowing())
        cancelFollow();
    m_protocolGame->sendStop();
}

// Attack and follow requests carry a sequence: a rising count up to version 962, the target's id
// after it (kept as it was when the target is cleared).
uint32 Game::nextSequence(const CreaturePtr& creature)
{
    // With the count at 7, the next request carries 8, even one that clears the target.
    if(m_protocolVersion > kLastRisingSequenceVersion) {
        if(creature)
            m_seq = creature->getId();
    } else {
        ++m_seq;
    }
    return m_seq;
}

void Game::attack(CreaturePtr creature)
{
    if(!canPerformGameAction() || (creature && creature == m_localPlayer))
        return;
    // Attacking the current target again ends the attack, which is sent as id 0.
    if(creature == m_attackingCreature)
        creature = nullptr;
    // Attack and follow exclude each other. The cancel sends its own request first, so with a
    // rising count at 7 it takes 8 and the attack 9. Cancelling passes a null creature, which
    // skips this branch in follow and so cannot loop back.
    if(creature && isFollowing())
        cancelFollow();
    setAttackingCreature(creature);
    if(LocalPlayer* player = localPlayer())
        player->stopAutoWalk();
    m_protocolGame->sendAttack(creature ? creature->getId() : 0, nextSequence(creature));
}

void Game::follow(CreaturePtr creature)
{
    if(!canPerformGameAction() || (creature && creature == m_localPlayer))
        return;
    // The same toggle as in attack: following the followed creature again stops it.
    if(creature == m_followingCreature)
        creature = nullptr;
    if(creature && isAttacking())
        cancelAttack();
    setFollowingCreature(creature);
    if(LocalPlayer* player = localPlayer())
        player->stopAutoWalk();
    m_protocolGame->sendFollow(creature ? creature->getId() : 0, nextSequence(creature));
}

void Game::cancelAttackAndFollow()
{
    if(!canPerformGameAction())
        return;
    // The targets are cleared directly, not through cancelFollow and cancelAttack, so one message
    // covers both and the sequence does not advance.
    if(isFollowing())
        setFollowingCreature(nullptr);
    if(isAttacking())
        setAttackingCreature(nullptr);
    if(LocalPlayer* player = localPlayer())
        player->stopAutoWalk();
    m_protocolGame->sendCancelAttackAndFollow();
    raiseGameEvent("onCancelAttackAndFollow");
}

void Game::talkChannel(Qzc::MessageMode mode, int channelId, const std::string& message)
{
    if(!canPerformGameAction() || message.empty())
        return;
    m_protocolGame->sendTalk(mode, channelId, "", message);
}

void Game::talkPrivate(Qzc::MessageMode mode, const std::string& receiver, const std::string& message)
{
    if(!canPerformGameAction() || receiver.empty() || message.empty())
        return;
    // Private talk has no channel, so 0 fills that field; talkChannel leaves the receiver empty in
    // the same way.
    m_protocolGame->sendTalk(mode, 0, receiver, message);
}

// All four modes travel in one message, so a changed field must be stored before this call. It
// checks nothing itself; changeMode does that first.
void Game::sendFightModes()
{
    m_protocolGame->sendChangeFightModes(m_fightMode, m_chaseMode, m_safeFight, m_pvpMode);
}

// The field and the value must have the same type T, which is why the setters cast their enums to
// int. Setting the current value again sends nothing and raises no event.
template<typename T>
void Game::changeMode(T& mode, T value, const char* event)
{
    if(!canPerformGameAction() || mode == value)
        return;
    mode = value;
    sendFightModes();
    raiseGameEvent(event, value);
}

void Game::setFightMode(Qzc::FightModes fightMode)
{
    changeMode(m_fightMode, static_cast<int>(fightMode), "onFightModeChange");
}

void Game::setChaseMode(Qzc::ChaseModes chaseMode)
{
    changeMode(m_chaseMode, static_cast<int>(chaseMode), "onChaseModeChange");
}

void Game::setSafeFight(bool on)
{
    changeMode(m_safeFight, on, "onSafeFightChange");
}

void Game::setPVPMode(Qzc::PVPModes pvpMode)
{
    // Without the feature the mode keeps its value, and no message or event follows.
    if(getFeature(Qzc::PvpModeByte))
        changeMode(m_pvpMode, static_cast<int>(pvpMode), "onPVPModeChange");
}

void Game::cancelAttack()
{
    attack(nullptr);
}

void Game::cancelFollow()
{
    follow(nullptr);
}
