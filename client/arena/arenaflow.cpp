// The queue, the ready check and the match flow the server drives: status lines, offers and
// answers, the map selection, and entering and leaving a match.
#include <client/arena/arenaclient.h>

#include <algorithm>
#include <cctype>

#include <client/arena/arenadraw.h>
#include <client/arena/arenauiscript.h>
#include <client/game/game.h>
#include <client/game/protocolgame.h>
#include <client/map/tile.h>
#include <client/objects/localplayer.h>
#include <framework/core/graphicalapplication.h>
#include <framework/ui/uiwidget.h>

namespace {

void require(bool condition)
{
    if(!condition)
        throw ArenaNet::ProtocolError();
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// False means that there was no live game connection and nothing was sent. True means only that
// the frame was handed to the protocol, not that the server has it.
bool ArenaClient::send(const ArenaNet::Message& message)
{
    const ProtocolGamePtr& protocol = g_game.getProtocolGame();
    if(!protocol || !g_game.isOnline() || !protocol->isConnected())
        return false;
    protocol->sendArenaEnvelope(ArenaNet::encodeFrame(message));
    return true;
}

void ArenaClient::recordStatus(const std::string& text, uint8_t tone, uint64_t durationMs)
{
    const uint64_t now = elapsedMs();
    for(ArenaStatusLine& line : statusHistory) {
        // A text repeated within 1200 ms of its first showing only gets a new end time, not a
        // second line. Shown at 5000 and repeated at 6000 for 3600 ms, it stays until 9600;
        // repeated at 6200 it becomes a new line.
        if(line.text == text && line.shownAtMs + 1200 > now) {
            line.untilMs = now + durationMs;
            return;
        }
    }
    statusHistory.push_back({text, tone, now, now + durationMs, {}});
    // New lines go to the back, so the oldest is dropped when there are more than three.
    while(statusHistory.size() > 3)
        statusHistory.erase(statusHistory.begin());
}

void ArenaClient::recordStatusWithIcon(const std::string& text, uint8_t tone, const std::string& icon,
                                       uint64_t durationMs)
{
    recordStatus(text, tone, durationMs);
    // Searches from the back, so that the newest line with this text gets the icon, whether it was
    // just added or only extended.
    for(auto line = statusHistory.rbegin(); line != statusHistory.rend(); ++line) {
        if(line->text == text) {
            line->icon = icon;
            return;
        }
    }
}

// True only while the player can still answer: there is an offer, neither answered here nor
// confirmed by the server, and its deadline lies ahead.
bool ArenaClient::readyCheckOpen(uint64_t now) const
{
    return offerId != 0 && !offerConfirmed && offerAnswer == 0 && now < offerDeadlineMs;
}

void ArenaClient::applyQueueStatusFrame(const ArenaNet::QueueStatus& status, uint64_t now)
{
    // The offer's state is copied before clearOffer runs, because applyQueueStatus needs it to
    // explain why the offer ended.
    const uint8_t answer = offerAnswer;
    const bool confirmed = offerConfirmed;
    const bool hadOffer = offerId != 0;
    // An end within the last 400 ms before the deadline counts as expiry: with a deadline of
    // 10000, a status at 9600 is expiring and one at 9599 is not.
    const bool expiring = hadOffer && now + 400 >= offerDeadlineMs;
    if(!hadOffer) {
        // Stamped only on the change to queued, so repeated statuses do not restart the waiting
        // time.
        if(status.queued && !queued)
            queueJoinedAtMs = now;
        if(!status.queued) {
            queueJoinedAtMs = 0;
            // A "not queued" answer to an awaited status, for a player who was not queued, ends
            // the wait without a status line.
            if(awaitingQueueStatus && !queued) {
                awaitingQueueStatus = false;
                clearOffer();
                return;
            }
        }
    }
    awaitingQueueStatus = false;
    queued = status.queued;
    clearOffer();
    applyQueueStatus(status, hadOffer, answer, confirmed, expiring);
}

// Picks the line by searching the server's text for known phrases. The first match wins, so the
// order of the tests matters; text that matches none is shown as it came.
void ArenaClient::applyQueueStatus(const ArenaNet::QueueStatus& status, bool hadOffer, uint8_t answer, bool confirmed,
                                   bool expiring)
{
    const std::string& text = status.text;
    if(contains(text, "joined the arena queue"))
        return recordStatus("Joined the ZAZ Arena queue. Searching for an opponent...", 0, 3600);
    if(contains(text, "ready check will wait"))
        return recordStatus("Queued. The ready check waits until your combat ends.", 2, 4800);
    if(contains(text, "left the arena queue"))
        return recordStatus("You left the arena queue.", 0, 3600);
    if(contains(text, "deferred")) {
        if(contains(text, "Both players") || contains(text, "fresh ready"))
            recordStatus("Match deferred: a player is busy. You remain queued.", 2, 4800);
        // Other deferral texts stop here without a line, instead of reaching the fallback at the
        // end.
        return;
    }
    if(contains(text, "Match cancelled")) {
        // The player's own refusal is tested first, then expiry, and the opponent is named as the
        // cause only when neither fits. With a deadline of 10000 and an accepted offer, a cancel
        // at 9700 says that the opponent did not respond; at 5000 it says that the opponent
        // declined.
        if(answer == 2)
            return recordStatus("You declined the match.", 0, 3600);
        if(!hadOffer)
            return recordStatus("Ready check ended.", 2, 4200);
        // Both are tested because applyOffer sets an answer of 1 back to 0 once the server
        // confirms it.
        if(expiring && (answer == 1 || confirmed))
            return recordStatus("Ready check expired: your opponent did not respond.", 2, 4200);
        if(expiring)
            return recordStatus("Ready check expired.", 2, 4200);
        if(status.queued)
            return recordStatus("Your opponent declined. You remain queued.", 2, 4200);
        return recordStatus("Your opponent declined or left.", 2, 4200);
    }
    if(contains(text, "transfer cancelled"))
        return recordStatus("Arena transfer cancelled. You may queue again.", 3, 4800);
    if(!text.empty())
        recordStatus(text, 0, 3600);
}

void ArenaClient::applyOffer(const ArenaNet::Offer& offer, uint64_t now)
{
    // Drops offers up to highestOfferId and those older than the current one. The current id may
    // come again, which is how its confirmation arrives.
    if(offer.offerId <= highestOfferId || (offerId != 0 && offer.offerId < offerId))
        return;
    // Only the time left is taken from the server, so the two clocks need not agree: server now
    // 100000 and deadline 110000 at local 5000 give 15000.
    const uint64_t deadline = now + (offer.serverDeadlineMs - offer.serverNowMs);
    bool wasConfirmed = false;
    if(offerId != 0 && offer.offerId == offerId) {
        // A repeated offer can shorten the time to answer but never extend it.
        offerDeadlineMs = std::min(offerDeadlineMs, deadline);
        wasConfirmed = offerConfirmed;
    } else {
        offerAnswer = 0;
        offerConfirmed = false;
        offerDeadlineMs = deadline;
    }
    queued = false;
    offerId = offer.offerId;
    opponentName = offer.opponentName;
    // Once set, the confirmation stays for this offer, even if a repeat comes without it.
    if(!offerConfirmed)
        offerConfirmed = offer.confirmed;
    if(offerConfirmed) {
        if(offerAnswer == 1)
            offerAnswer = 0;
        if(!wasConfirmed)
            recordStatus("Acceptance confirmed. Waiting for your opponent...", 1, 3600);
    }
}

void ArenaClient::sendReadyResponse(bool accept)
{
    if(!g_arena || !readyCheckOpen(elapsedMs()))
        return;
    // Set before sending, so that readyCheckOpen is false at once and a second click sends
    // nothing.
    offerAnswer = accept ? 1 : 2;
    bool sent = false;
    try {
        sent = send(ArenaNet::makeReadyResponseMessage(offerId, accept));
    } catch(...) {}
    if(!sent)
        clearOffer();
}

void ArenaClient::applyStatusCode(const ArenaNet::StatusCode& status)
{
    // Touches only an offer that was answered but not yet confirmed; an unanswered or confirmed
    // one stays.
    if(status.code == 9 && offerAnswer != 0 && !offerConfirmed)
        clearOffer();
}

void ArenaClient::applyMapSelection(const ArenaNet::MapRef& ref)
{
    ref.validate();
    // The selection must come before the match starts and name a newer match than the last one. It
    // may be repeated for the same pending match, but not switched to another.
    require(!inMatch && ref.matchId > matchId && (pendingMapMatchId == 0 || pendingMapMatchId == ref.matchId));
    const ArenaMap* map = findArenaMap(ref.mapId, ref.digest);
    const ArenaMapLayout* layout = findArenaMapLayout(ref.mapId, ref.digest);
    require(map && layout);
    pendingMapMatchId = ref.matchId;
    selectedMap = map;
    selectedLayout = layout;
    mapTitle = map->displayName;
    std::transform(mapTitle.begin(), mapTitle.end(), mapTitle.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

// Phase 1 enters a match, phase 2 starts the fight and any other value ends the match. The last
// two are accepted only for the match being played.
void ArenaClient::applyMatchPhase(const ArenaNet::MatchPhase& frame, uint64_t now)
{
    queued = false;
    clearOffer();
    if(frame.phase == 1)
        return enterMatch(frame, now);
    require(inMatch && frame.matchId == matchId);
    if(frame.phase == 2) {
        phase = 2;
        phaseUntilMs = now + 800;
        if(!predictor.fightActive())
            predictor.setFightActive(true);
        nextMoveAtMs = now;
        return;
    }
    endMatch(frame, now);
}

void ArenaClient::enterMatch(const ArenaNet::MatchPhase& frame, uint64_t now)
{
    // Needs an earlier applyMapSelection for this same match; otherwise it throws before anything
    // is changed.
    require(!inMatch && selectedMap && selectedLayout && pendingMapMatchId == frame.matchId);
    snapshots.setGrid(selectedLayout->grid);
    predictor.reset();
    predictor.setGrid(selectedLayout->grid);

    g_game.stopHeldWalk();
    if(const CreaturePtr& local = g_game.getLocalPlayer()) {
        const LocalPlayerPtr player = stdext::static_pointer_cast<LocalPlayer>(local);
        player->stopAutoWalk();
        player->stopServerWalk();
        player->stopWalk();
    }

    enteringMatch = true;
    // Both are saved before buildArenaFloor, which changes the aware range and enables the
    // feature.
    savedAwareRange = g_map.getAwareRange();
    savedArenaFeature = g_game.getFeature(kArenaFloorFeature);
    localSlot = frame.slot;
    matchId = frame.matchId;
    playerNames = {frame.name1, frame.name2};

    savedThings.clear();
    for(uint32_t id : {frame.creatureA, frame.creatureB}) {
        const CreaturePtr creature = g_map.getCreatureById(id);
        if(!creature)
            continue;
        const TilePtr tile = creature->getTile();
        // The stack position has to be read before removeThing takes the creature off its tile. A
        // creature that is unknown or on no tile is skipped.
        const int stackPos = tile ? tile->getThingStackPos(creature) : -1;
        if(stackPos < 0)
            continue;
        savedThings.push_back({creature, creature->getPosition(), stackPos});
        g_map.removeThing(creature);
    }

    floorRecordsPlaced = 0;
    floorGroundsPlaced = 0;
    buildArenaFloor();

    // Set only after the floor build, which throws on failure, so inMatch implies that the floor
    // was laid.
    inMatch = true;
    enteringMatch = false;
    if(overlay) {
        overlay->setVisible(true);
        overlay->raise();
    }
    ArenaUiScript::setArena(true);

    presentationSaved = true;
    // Remembers that sync was off and is switched on here; it stays false if sync was already on.
    displaySyncForced = !g_app.isDisplaySync();
    if(displaySyncForced)
        g_app.setDisplaySync(true);
    arenaPreloadTextures();

    statusHistory.clear();
    recordStatus(mapTitle, 0, 3000);
    shieldBlockUntilMs.fill(0);
    heldDirections = lastHeldDirections = 0;
    phase = 1;
    // The countdown's length comes from two server times and is added to the local clock: 7000 to
    // 10000 at local 500 ends at 3500.
    phaseUntilMs = now + (frame.countdownEndMs - frame.serverNowMs);
    if(predictor.fightActive())
        predictor.setFightActive(false);
}

void ArenaClient::endMatch(const ArenaNet::MatchPhase& frame, uint64_t now)
{
    const uint32_t opp = opponentSlot();
    resultAtMs = now;
    resultCode = frame.result;
    switch(frame.result) {
    case 1:
        // The reason for a win is judged from the locally noted hits. Without a hit on the
        // opponent in the last 1200 ms it counts as a forfeit: after a hit at 20000, a result at
        // 21199 is credited to the ZAZ and one at 21200 is not.
        if(lastHitAtMs[opp] == 0 || now >= lastHitAtMs[opp] + 1200)
            resultReason = "Your opponent forfeited or left the match.";
        else if(now < shieldBlockUntilMs[opp])
            resultReason = "Their shield blocked one hit, then your next ZAZ landed.";
        else
            resultReason = "Your ZAZ found its mark.";
        break;
    case 2:
        resultReason = now < shieldBlockUntilMs[localSlot] ? "Your shield blocked one hit, then the next ZAZ landed."
                                                           : "Your opponent struck first.";
        break;
    case 3: resultReason = "You forfeited the match."; break;
    default: resultReason = "The match ended without a result."; break;
    }
    removeActors();
    restoreWorld();
    snapshots.clear();
    predictor.reset();
    lastMatchState = ArenaNet::MatchState();
    updateAbilityBar(nullptr);
    restorePresentation();
}
