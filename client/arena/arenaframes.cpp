// Frame handling: one envelope's frame decoded and applied to the running match. Any throw
// rejects the frame; what was already applied stays.
#include <client/arena/arenaclient.h>

namespace {

// A false condition throws and so ends the frame at that point. The handlers below call it before
// their first change, so a frame refused here leaves the match data as it was.
void require(bool condition)
{
    if(!condition)
        throw ArenaNet::ProtocolError();
}

bool hasBit(uint8_t effects, int bit)
{
    return (effects >> bit & 1) != 0;
}

// The first entry of that kind decides. A player without one gets 0, so a missing passive and one
// with the value 0 look the same to the caller.
uint32_t passiveCount(const ArenaNet::MatchPlayer& player, uint8_t kind)
{
    for(const ArenaNet::Passive& passive : player.passives) {
        if(passive.kind == kind)
            return passive.value;
    }
    return 0;
}

// The result points into state.players, so it lasts only while that vector stays unchanged. It is
// null when no player has the slot.
const ArenaNet::MatchPlayer* entryFor(const ArenaNet::MatchState& state, uint32_t slot)
{
    for(const ArenaNet::MatchPlayer& player : state.players) {
        if(player.slot == slot)
            return &player;
    }
    return nullptr;
}

} // namespace

void ArenaClient::handleEnvelope(const ArenaNet::Bytes& payload)
{
    handleFrames(payload);
}

void ArenaClient::handleFrames(const ArenaNet::Bytes& payload)
{
    const ArenaNet::Message message = ArenaNet::decodePayload(payload);
    const uint64_t now = elapsedMs();
    // Set before the frame is applied, so both values are already in place if applyFrame throws on
    // the type. The test itself refuses nothing: a type outside 40 to 44 still goes on to the
    // switch.
    if(message.type < 40 || message.type > 44) {
        stageName = "frame-validation";
        lastFrameType = message.type;
    }
    applyFrame(message, now);
}

void ArenaClient::applyFrame(const ArenaNet::Message& message, uint64_t now)
{
    using ArenaNet::FrameType;
    // Payloads are decoded per type before their handler runs, except track samples and track
    // lists, whose handlers take the raw message and decode it themselves. A type without a case
    // throws.
    switch(static_cast<FrameType>(message.type)) {
    case FrameType::StreamReset: return applyStreamReset(ArenaNet::decodeStreamReset(message));
    case FrameType::Snapshot: return applySnapshot(ArenaNet::decodeSnapshot(message), now);
    case FrameType::TrackOpen: return tracks.onOpen(ArenaNet::decodeTrackOpen(message));
    case FrameType::TrackSample: return applyTrackSample(message, now);
    case FrameType::TrackList: return applyTrackList(message);
    case FrameType::MatchState: return applyMatchState(ArenaNet::decodeMatchState(message));
    case FrameType::ShieldBlock: return applyShieldBlock(ArenaNet::decodeShieldBlock(message), now);
    case FrameType::StatusCode: return applyStatusCode(ArenaNet::decodeStatusCode(message));
    case FrameType::QueueStatus: return applyQueueStatusFrame(ArenaNet::decodeQueueStatus(message), now);
    case FrameType::ReadyOffer: return applyOffer(ArenaNet::decodeOffer(message), now);
    case FrameType::MatchPhase: return applyMatchPhase(ArenaNet::decodeMatchPhase(message), now);
    case FrameType::MapSelection: return applyMapSelection(ArenaNet::decodeMapRef(message));
    default: throw ArenaNet::ProtocolError();
    }
}

void ArenaClient::applyStreamReset(const ArenaNet::StreamReset& reset)
{
    require(inMatch && reset.slot == localSlot);
    removeActors();
    snapshots.reset(reset.slot, reset.streamId);
    // Prediction and input restart together with the stream: no direction is held, no facing is
    // pending (-1) and the input numbering begins at 0 again.
    predictor.reset();
    heldDirections = 0;
    pendingFacing = -1;
    inputSequence = 0;
}

void ArenaClient::applySnapshot(const ArenaNet::Snapshot& snapshot, uint64_t now)
{
    // A snapshot that push refuses has no effect beyond this call: it is not counted and never
    // reaches the predictor.
    if(!snapshots.push(snapshot, now))
        return;
    ++acceptedSnapshots;
    if(snapshots.takeFirstAccepted()) {
        // With an empty earlier state, the next match state finds no previous entries, so announce
        // treats what the players already hold as new.
        lastMatchState = ArenaNet::MatchState();
        updateAbilityBar(nullptr);
        tracks.reset();
        heldDirections = lastHeldDirections = 0;
        pendingFacing = -1;
        nextMoveAtMs = now;
        predictor.reset();
        // The comparison comes after the reset, so the fight flag is set again from the current
        // phase if the reset left it different.
        if(predictor.fightActive() != (phase == 2))
            predictor.setFightActive(phase == 2);
    }
    const ArenaLatestState latest = snapshots.latestFor(localSlot);
    if(latest.valid)
        predictor.step(latest.state, snapshot.serverTimeMs, now);
}

void ArenaClient::applyTrackSample(const ArenaNet::Message& message, uint64_t now)
{
    const ArenaNet::TrackSample sample = ArenaNet::decodeSample(message);
    // Noted before the alive test below, so a hit counts even when the local player is dead. The
    // target test also keeps the index at 1 or 2.
    if(sample.event == 1 && (sample.target == 1 || sample.target == 2))
        lastHitAtMs[sample.target] = now;
    const ArenaLatestState latest = snapshots.latestFor(localSlot);
    if(latest.valid && latest.state.alive)
        tracks.onSample(sample);
}

// While the local player is dead or has no valid snapshot, the list is dropped without being
// decoded, so a malformed one does not throw then. A track sample, by contrast, is decoded first.
void ArenaClient::applyTrackList(const ArenaNet::Message& message)
{
    const ArenaLatestState latest = snapshots.latestFor(localSlot);
    if(latest.valid && latest.state.alive)
        tracks.onList(ArenaNet::decodeTrackList(message));
}

void ArenaClient::applyMatchState(ArenaNet::MatchState state)
{
    // A match state belongs to exactly one snapshot, the last one taken. If the last sequence is
    // 13, a state for 12 throws, and so does one that comes before any snapshot.
    require(snapshots.hasData() && state.snapshotSeq == snapshots.lastSeq());
    for(const ArenaNet::MatchPlayer& player : state.players) {
        const ArenaLatestState latest = snapshots.latestFor(player.slot);
        require(latest.valid && latest.state.streamId == player.streamId && latest.state.revision == player.revision &&
                (latest.state.alive != 0) == player.alive);
    }
    // Must run before lastMatchState is replaced, because announce compares the old entry with the
    // new one. A slot that is absent from the new state is passed over.
    for(uint32_t slot : {1u, 2u}) {
        if(const ArenaNet::MatchPlayer* cur = entryFor(state, slot))
            announce(*cur, entryFor(lastMatchState, slot));
    }
    lastMatchState = std::move(state);

    const ArenaNet::MatchPlayer* local = entryFor(lastMatchState, localSlot);
    // The end is in server time: a state stamped 50000 with 20000 ms left gives 70000. Without a
    // boost it is 0.
    const uint64_t boostEnd =
        local && hasBit(local->effects, 1) ? lastMatchState.serverTimeMs + local->speedBoostMs : 0;
    std::vector<std::pair<double, double>> pickups;
    uint32_t mask = 0;
    // Bit i of the mask belongs to pickups[i]. Pickups that are not available are still listed,
    // which keeps bits and positions in step: three of kind 4 with the middle one gone give the
    // mask 5.
    for(const ArenaNet::Pickup& pickup : lastMatchState.pickups) {
        if(pickup.kind != 4 || pickups.size() >= ArenaNet::kMaxPickups)
            continue;
        if(pickup.available)
            mask |= 1u << pickups.size();
        pickups.emplace_back(pickup.x, pickup.y);
    }
    predictor.setMatchInputs(boostEnd, std::move(pickups), mask);
    updateAbilityBar(local);
}

void ArenaClient::announce(const ArenaNet::MatchPlayer& cur, const ArenaNet::MatchPlayer* prev)
{
    // A previous entry that is missing or dead counts as no predecessor, so a player who comes
    // back to life has everything held announced afresh.
    const bool had = prev && prev->alive;
    const bool mine = cur.slot == localSlot;
    const bool boost = hasBit(cur.effects, 1);
    const bool prevBoost = prev && hasBit(prev->effects, 1);
    if(cur.alive && boost && !(had && prevBoost)) {
        if(mine)
            recordStatusWithIcon("Speed Boost! 1.5x movement speed for 20 s.", 4, "icon-speed.png", 3600);
        else
            recordStatusWithIcon("Your opponent picked up a Speed Boost.", 2, "icon-speed.png", 3600);
    }
    // The 1000 ms margin keeps small corrections quiet: 12000 to 20000 is announced, 19500 to
    // 20000 is not. The cast to 64 bits keeps the sum from wrapping.
    if(mine && had && prevBoost && boost && static_cast<uint64_t>(prev->speedBoostMs) + 1000 < cur.speedBoostMs)
        recordStatusWithIcon("Speed Boost refreshed to 20 s.", 4, "icon-speed.png", 3600);
    if(mine && had && prevBoost && cur.alive && !boost)
        recordStatusWithIcon("Speed Boost ended.", 0, "icon-speed.png", 2400);
    if(!cur.alive)
        return;
    const std::string prefix = mine ? "" : "Opponent: ";
    const uint8_t tone = mine ? 4 : 2;
    if(hasBit(cur.effects, 0) && !(had && hasBit(prev->effects, 0)))
        recordStatusWithIcon(prefix + "SHIELD ACQUIRED", tone, "icon-shield.png", 3600);
    // Only a gain is told, which also keeps the unsigned difference from wrapping. Going from 2 to
    // 3 reads "+1 HP  (3 HP)".
    if(had && prev->hp < cur.hp)
        recordStatusWithIcon(prefix + "+" + std::to_string(cur.hp - prev->hp) + " HP  (" + std::to_string(cur.hp) +
                                 " HP)",
                             tone, "icon-hp.png", 3600);
    struct PassiveLine
    {
        uint8_t kind;
        const char* name;
        const char* icon;
    };
    for(const PassiveLine& line :
        {PassiveLine{5, "RICOCHET", "icon-ricochet.png"}, PassiveLine{6, "SWIFT ZAZ", "icon-swift.png"},
         PassiveLine{3, "MULTI SHOT", "icon-multi.png"}}) {
        const uint32_t count = passiveCount(cur, line.kind);
        // With a living predecessor only a rise is announced, otherwise any count above 0. The
        // line shows the new total and not the gain, so 1 to 2 reads "x2".
        if(had ? passiveCount(*prev, line.kind) < count : count != 0)
            recordStatusWithIcon(prefix + line.name + " x" + std::to_string(count), tone, line.icon, 3600);
    }
}

void ArenaClient::applyShieldBlock(const ArenaNet::ShieldBlock& block, uint64_t now)
{
    require(inMatch && block.matchId == matchId);
    shieldBlockUntilMs[block.slot] = now + 450;
    recordStatusWithIcon(block.slot == localSlot ? "Your shield blocked a hit!"
                                                 : "Opponent's shield blocked your shot.",
                         4, "icon-shield.png", 2600);
    // The shield bit is cleared in the kept state at once, without waiting for the next match
    // state. That updates the ability bar now, and a later state with the bit set is announced as
    // a new shield.
    for(ArenaNet::MatchPlayer& player : lastMatchState.players) {
        if(player.slot == block.slot)
            player.effects &= static_cast<uint8_t>(~1u);
    }
    updateAbilityBar(entryFor(lastMatchState, localSlot));
}
