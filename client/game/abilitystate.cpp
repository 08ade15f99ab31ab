/*
 * Tracks abilities and projectiles in flight and converts between the frame clock and the server
 * clock. A chain step goes first to admitChainStep, which turns away stale, repeated and
 * superseded steps, and then to applyChainStep, which adds its point to a path. Projectile
 * messages reach the same chainEvents map through applyProjectilePresentation, with startFlag
 * telling the two sources apart. Limits on entries and path points bound these stores.
 */
#include <client/game/abilitystate.h>

#include <algorithm>

#include <framework/core/clock.h>
#include <framework/net/inputmessage.h>
#include <framework/stdext/exception.h>

namespace {

// Signed to match serverDiff: against an unsigned limit, the negative age of a chain that has yet
// to end would turn into a huge number and count as expired.
constexpr int32 kGateMaxAge = 1000;
constexpr uint32 kChainLifetimeMargin = 1000;

int maxPresentationStyle(int version)
{
    if(version < 3)
        return 0;
    if(version <= 5)
        return 1;
    if(version <= 9)
        return 2;
    if(version <= 15)
        return 3;
    return 4;
}

} // namespace

AbilityState& abilityState()
{
    // Built on the first call, so code that runs during static initialisation also gets a
    // constructed object.
    static AbilityState state;
    return state;
}

double AbilityState::clientNow()
{
    return static_cast<double>(g_clock.micros()) / 1000.0;
}

uint32 AbilityState::serverNow(double now) const
{
    // The clamp keeps the value within uint64, where the conversion from double is defined;
    // narrowing to uint32 then wraps as the server clock does. 4294967396 ms becomes 100.
    const double server = std::clamp(now + clockOffset, 0.0, 1.8e19);
    return static_cast<uint32>(static_cast<uint64>(server));
}

bool AbilityState::admitChainStep(uint32 chainId, uint8 segment, uint8 endFlag, uint32 startTime, uint32 endTime,
                                  double now)
{
    const uint32 server = serverNow(now);
    // Gates are dropped by the same age limit that refuses a step below. A chain whose gate is
    // gone therefore can't come back with its old end time.
    std::erase_if(chainGates,
                  [server](const auto& entry) { return serverDiff(server, entry.second.endTime) > kGateMaxAge; });
    if(serverDiff(server, endTime) > kGateMaxAge)
        return false;

    auto it = chainGates.find(chainId);
    if(it != chainGates.end()) {
        const ChainGate& gate = it->second;
        if(gate.startTime != startTime || gate.endTime != endTime || gate.cancelled)
            return false;
        // Segments only move forward. With segment 2 open, a step of segment 1 is refused while 2
        // and 3 pass; once 2 has ended with flag 1, only 3 and above pass. Flag 2 shuts the whole
        // chain.
        if(segment < gate.segment || (segment == gate.segment && gate.segmentClosed))
            return false;
    } else {
        if(chainGates.size() >= kMaxChainGates)
            return false;
        it = chainGates.emplace(chainId, ChainGate{chainId, startTime, endTime, segment, false, false}).first;
    }
    ChainGate& gate = it->second;
    gate.segment = segment;
    gate.segmentClosed = endFlag != 0;
    gate.cancelled = endFlag == 2;
    return true;
}

void AbilityState::applyChainStep(const ChainStep& step, double now)
{
    // Chain 3, segment 0 gives 3 * 2^32 + 1 = 12884901889, so each segment of a chain has its own
    // entry and path.
    const uint64 key = static_cast<uint64>(step.chainId) * kChainKeyBase + step.segment + 1;
    auto it = chainEvents.find(key);
    if(it == chainEvents.end()) {
        // Only a running step starts an entry, and a full store takes no new chain.
        if(step.endFlag != 0 || chainEvents.size() >= kMaxChainEntries)
            return;
        ChainEvent entry;
        entry.key = key;
        // Moves the server start onto the frame clock. With now 5000, server time 15000 and a
        // start of 14800, the step began 200 ms ago and localStart is 4800.
        entry.localStart = now - serverDiff(serverNow(now), step.startTime);
        entry.floor = step.floor;
        entry.missileType = step.missileType;
        entry.effectId = step.effectId;
        entry.startFlag = true;
        // The subtraction is done in uint32 before widening, so a span across the clock's wrap
        // still has its true length. 14800 to 15600 gives 800 + 1000 = 1800 ms.
        entry.lifetime = static_cast<double>(step.endTime - step.startTime) + kChainLifetimeMargin;
        it = chainEvents.emplace(key, std::move(entry)).first;
    }
    ChainEvent& entry = it->second;
    if(entry.finished || entry.cancelled)
        return;

    const ChainPoint point{static_cast<double>(step.pointTime - step.startTime), step.x / 256.0, step.y / 256.0};
    if(!entry.path.empty() && entry.path.back().time > point.time)
        return;
    // A second point for the same time replaces the first, which keeps path times strictly
    // increasing and works even on a full path. A later point on a full path removes the entry
    // instead.
    if(!entry.path.empty() && entry.path.back().time == point.time) {
        entry.path.back() = point;
    } else if(entry.path.size() >= kMaxPathPoints) {
        chainEvents.erase(it);
        return;
    } else {
        entry.path.push_back(point);
    }
    entry.x = point.x;
    entry.y = point.y;
    entry.finished = step.endFlag == 1;
    entry.cancelled = step.endFlag == 2;
}

void AbilityState::applyProjectilePresentation(uint8 state, uint32 id, double x, double y, uint8 floor, double aimX,
                                               double aimY, double time, uint16 missileType, uint16 effectId,
                                               double now)
{
    if(state == Qzc::ProjectileClear) {
        chainEvents.erase(id);
        return;
    }
    if(state == Qzc::ProjectileStart) {
        // Only message projectiles are counted and purged; ability chain entries stay. The 65th
        // start with 64 still stored clears those 64 first, then adds its own.
        const auto projectileCount = std::count_if(chainEvents.begin(), chainEvents.end(),
                                                   [](const auto& entry) { return !entry.second.startFlag; });
        if(static_cast<size_t>(projectileCount) >= kProjectilePurgeCount)
            std::erase_if(chainEvents, [](const auto& entry) { return !entry.second.startFlag; });
        ChainEvent& entry = chainEvents[id];
        // A start for an id already in flight begins afresh, so no sample of the earlier path can
        // make the new first one look out of order.
        entry = ChainEvent();
        entry.key = id;
        entry.localStart = now;
        entry.aimX = aimX;
        entry.aimY = aimY;
        entry.floor = floor;
        entry.missileType = missileType;
        entry.effectId = effectId;
        entry.lifetime = kProjectileLifetime;
        appendProjectileSample(entry, Qzc::ProjectileUpdate, time, x, y);
        return;
    }
    if(state != Qzc::ProjectileUpdate && state != Qzc::ProjectileEnd)
        return;
    auto it = chainEvents.find(id);
    if(it == chainEvents.end())
        return;
    ChainEvent& entry = it->second;
    // An end may repeat the last sample exactly. It must be caught here, because the check below
    // takes an equal time as out of order and would erase the projectile instead of finishing it.
    const bool repeatsLast =
        !entry.path.empty() && entry.path.back().time == time && entry.path.back().x == x && entry.path.back().y == y;
    if(state == Qzc::ProjectileEnd && repeatsLast) {
        entry.finished = true;
        return;
    }
    // Too many samples, or one out of order: the projectile disappears at once.
    if(entry.path.size() >= kMaxPathPoints || (!entry.path.empty() && entry.path.back().time >= time)) {
        chainEvents.erase(it);
        return;
    }
    appendProjectileSample(entry, state, time, x, y);
}

void AbilityState::appendProjectileSample(ChainEvent& entry, uint8 state, double time, double x, double y)
{
    // Callers have already checked order and room; x and y mirror the newest sample.
    entry.path.push_back({time, x, y});
    entry.x = x;
    entry.y = y;
    entry.finished = state == Qzc::ProjectileEnd;
}

void AbilityState::addGroundEffect(const GroundEffect& effect)
{
    // Only a drawn map view prunes ground effects, so the store is bounded here.
    if(groundEffects.size() >= kMaxGroundEffects)
        return;
    groundEffects.emplace(effect.presentation.presentationId, effect);
}

AbilityPresentation AbilityState::readPresentation(InputMessage& message, int version)
{
    AbilityPresentation presentation;
    presentation.presentationId = message.getU32();
    presentation.abilityId = message.getU16();
    presentation.auxA = message.getU32();
    presentation.casterId = message.getU32();
    presentation.casterStamp = message.getU32();
    presentation.auxB = message.getU32();
    presentation.endTime = message.getU32();
    presentation.effectId = message.getU16();
    // Before version 3 the record ends after 28 bytes and style stays 0. From 3 on one more byte
    // follows, checked against the version's highest style: version 5 accepts 1 and throws on 2.
    if(version >= 3) {
        presentation.style = message.getU8();
        if(presentation.style > maxPresentationStyle(version))
            stdext::throw_exception("Ability presentation");
    }
    return presentation;
}
