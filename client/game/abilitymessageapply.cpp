// Applying a validated ability message to the ability state.
#include <client/game/abilitymessage.h>

namespace {

// The time limits are in milliseconds. The first three are unsigned 32-bit values because they are
// compared with differences of wrapping clocks.
constexpr uint32 kMaxRoundTrip = 2000;
constexpr uint32 kImpactPast = 1000;
constexpr uint32 kImpactFuture = 250;
constexpr double kImpactMaxAge = 2000;
constexpr uint8 kEndedStyle = 3;

} // namespace

AbilityMessage::Event AbilityMessage::apply(AbilityState& state, double now) const
{
    // Only a State message can adopt a session, and only while none is held. Until then the next
    // test drops other kinds that carry a non-zero session.
    if(kind == State && state.session == 0)
        state.session = session;
    // Repeats and late arrivals change nothing: after sequence 7, another 7 or a 6 is dropped.
    if(session != state.session || sequence <= state.lastSequence)
        return {};
    // Recorded before the dispatch, so a message counts as used even when its handler then ignores
    // it, as with an outdated melee impact.
    state.lastSequence = sequence;

    // The handlers fetch their body with std::get, which throws if the body stored by readBody
    // does not match the kind.
    switch(kind) {
    case State: applyState(state, now); return {Event::StateChanged};
    case CastAccepted:
    case CastRejected: {
        applyCastResult(state);
        const auto& result = std::get<CastResultBody>(body);
        return {Event::CastResult, kind == CastAccepted, result.reason, result.requestSequence};
    }
    case IdentitySnapshot: applyIdentities(state, now); return {};
    case PresentationLanded:
    case PresentationEnded: applyPresentationOutcome(state, now); return {};
    case ChainEventKind: {
        const auto& step = std::get<ChainStep>(body);
        if(state.admitChainStep(step.chainId, step.segment, step.endFlag, step.startTime, step.endTime, now))
            state.applyChainStep(step, now);
        return {};
    }
    case MeleeImpactKind: applyMeleeImpact(state, now); return {};
    // read admits kinds 1 to 9 only, so what remains here is RankState.
    default: applyRankState(state); return {Event::StateChanged};
    }
}

void AbilityMessage::applyState(AbilityState& state, double now) const
{
    const auto& snapshot = std::get<StateBody>(body);
    // The cast through uint64 keeps the low 32 bits, and the unsigned difference survives a wrap:
    // an echo of 4294967290 and a current time of 10 give 16.
    const uint32 roundTrip = static_cast<uint32>(static_cast<uint64>(now)) - snapshot.echoTime;
    // An echo later than now wraps to a huge value and fails this test too; the previous offset
    // then stays in use.
    if(roundTrip <= kMaxRoundTrip) {
        // Half the round trip is taken as the way back: now 10000, echo 9900 and server time 50000
        // give 50 + 50000 - 10000 = 40050.
        state.clockOffset = roundTrip / 2.0 + serverTime - now;
        state.clockOffsetValid = true;
    }
    // The maps are replaced whole, so a slot or cooldown absent from the snapshot disappears.
    state.slotValues = snapshot.slotValues;
    state.championKit = snapshot.championKit;
    state.slotNames = snapshot.slotNames;
    state.slotMana = snapshot.slotMana;
    state.slotTargetModes = snapshot.slotTargetModes;
    state.slotAbilities = snapshot.slotAbilities;
    state.cooldownEnds = snapshot.cooldownEnds;
    state.cooldownTotals = snapshot.cooldownTotals;
}

void AbilityMessage::applyCastResult(AbilityState& state) const
{
    for(const Cooldown& cooldown : std::get<CastResultBody>(body).cooldowns) {
        // Unlike applyState this merges: other abilities keep their cooldowns, and an ability sent
        // without a total keeps its earlier one.
        state.cooldownEnds[cooldown.abilityId] = cooldown.end;
        if(cooldown.hasTotal)
            state.cooldownTotals[cooldown.abilityId] = cooldown.total;
    }
}

void AbilityMessage::applyIdentities(AbilityState& state, double now) const
{
    const auto& snapshot = std::get<IdentityBody>(body);
    state.identities = snapshot.identities;
    state.identitiesTime = now;
    state.presentations = snapshot.presentations;
}

void AbilityMessage::applyPresentationOutcome(AbilityState& state, double now) const
{
    const auto& outcome = std::get<PresentationOutcomeBody>(body);
    const AbilityPresentation& presentation = outcome.presentation;
    // The presentation is over either way, so it leaves the running set first; erasing an unknown
    // id does nothing.
    state.presentations.erase(presentation.presentationId);
    if(kind == PresentationLanded) {
        // A landing with effect id 0 leaves nothing on the ground. Positions become map pixels
        // here, so 2560 turns into 10.0.
        if(presentation.effectId != 0)
            state.addGroundEffect({presentation, outcome.x / 256.0, outcome.y / 256.0, now, outcome.floor});
        return;
    }
    // At the limit new entries are dropped, and emplace keeps an existing entry with the same id.
    if(presentation.style == kEndedStyle && outcome.outcome == 1 &&
       state.endedPresentations.size() < AbilityState::kMaxEndedPresentations)
        state.endedPresentations.emplace(presentation.presentationId, EndedPresentation{presentation, now});
}

void AbilityMessage::applyMeleeImpact(AbilityState& state, double now) const
{
    const auto& impact = std::get<MeleeImpactBody>(body);
    // Without a clock offset the age of the event cannot be judged.
    if(!state.clockOffsetValid)
        return;
    // One unsigned test for "more than a second back or more than 250 ms ahead".
    if(state.serverNow(now) + kImpactFuture - impact.eventTime > kImpactPast + kImpactFuture)
        return;
    // Expired impacts go first, so that they do not use up the limit tested next.
    std::erase_if(state.meleeImpacts,
                  [now](const auto& entry) { return now - entry.second.createdAt > kImpactMaxAge; });
    if(state.meleeImpacts.size() >= AbilityState::kMaxMeleeImpacts)
        return;

    MeleeImpact record;
    record.sequence = sequence;
    record.effectId = impact.effectId;
    record.floor = impact.floor;
    record.x = impact.x / 256.0;
    record.y = impact.y / 256.0;
    record.createdAt = now;
    record.attackerId = impact.attackerId;
    record.attackerStamp = impact.attackerStamp;
    const auto attacker = state.identities.find(impact.attackerId);
    // The stamp must match as well as the id; otherwise the serial keeps its default and the
    // impact is still recorded.
    if(attacker != state.identities.end() && attacker->second.stamp == impact.attackerStamp)
        record.attackerSerial = attacker->second.serial;
    state.meleeImpacts.emplace(sequence, record);
}

void AbilityMessage::applyRankState(AbilityState& state) const
{
    const auto& rank = std::get<RankBody>(body);
    state.rankSchema = rank.rankSchema;
    state.rankValue = rank.rankValue;
    state.rankPointsTotal = rank.rankPointsTotal;
    state.rankPointsSpent = rank.rankPointsSpent;
    state.rankRevision = rank.rankRevision;
    state.rankRows = rank.rankRows;
}
