// Reading and validating the server's ability messages; nothing here touches the ability state.
#include <client/game/abilitymessage.h>

#include <client/map/map.h>
#include <client/objects/creature.h>
#include <framework/net/inputmessage.h>
#include <framework/stdext/exception.h>

namespace {

// These counts are tested before their loops run, which bounds how much one message can add.
constexpr size_t kMaxGrants = 4;
constexpr size_t kMaxFurtherCooldowns = 4;
constexpr size_t kMaxIdentities = 128;
constexpr size_t kMaxPresentations = 128;
constexpr size_t kMaxRankRows = 4;
constexpr uint8 kMaxSlot = 3;
constexpr uint8 kMaxFloor = 15;
constexpr double kMapPixelLimit = 2097120.0; // 65535 tiles of 32 map pixels
constexpr uint32 kMaxChainDuration = 60000;
constexpr uint16 kItemMissile = 34891; // 32768 + item appearance 2123
constexpr uint16 kMaxImpactEffect = 25;
constexpr uint16 kMaxRankSchema = 4;
constexpr uint32 kMaxRankPoints = 65534;
constexpr uint32 kMaxRankCap = 65535;

// The first version that knows each kind (index by kind).
constexpr int kKindSince[] = {0, 1, 1, 1, 1, 1, 1, 5, 7, 15};

// Never returns, so the code after a failed check can rely on the condition it tested.
[[noreturn]] void fail(const char* text)
{
    stdext::throw_exception(text);
}

// The modes did not arrive in numeric order: version 8 allows 1, 3 and 4 but not 2.
bool modeAllowed(int version, int mode)
{
    if(mode == 1)
        return true;
    switch(mode) {
    case 2: return version >= 9;
    case 3: return version >= 6;
    case 4: return version >= 8;
    case 5: return version >= 10;
    case 6: return version >= 12;
    default: return false;
    }
}

bool withinMap(uint32 x, uint32 y)
{
    // Coordinates count 1/256 map pixels, so 2097120 * 256 = 536862720 is the first value refused.
    return x / 256.0 < kMapPixelLimit && y / 256.0 < kMapPixelLimit;
}

// Fields must be read exactly in message order, with the version deciding which are present; one
// read too many or too few shifts everything after it.
AbilityMessage::StateBody readState(InputMessage& message, int version)
{
    AbilityMessage::StateBody body;
    body.echoTime = message.getU32();
    if(version >= 2)
        body.championKit = message.getString();
    const size_t count = message.getU8();
    if(count > kMaxGrants)
        fail("Ability grant limit");
    for(size_t i = 0; i < count; ++i) {
        const uint8 slot = message.getU8();
        const uint16 abilityId = message.getU16();
        const uint32 cooldownEnd = message.getU32();
        if(slot > kMaxSlot || abilityId == 0)
            fail("Invalid ability slot");
        // A slot granted twice keeps the later ability, while both abilities keep their cooldown
        // ends.
        body.slotAbilities[slot] = abilityId;
        body.cooldownEnds[abilityId] = cooldownEnd;
        // Version 1 sends only slot, ability and cooldown end, so the rest gets fixed values and
        // slotValues has no entry for the slot.
        if(version == 1) {
            body.slotTargetModes[slot] = 1;
            body.slotNames[slot] = "Time Bomb";
            body.slotMana[slot] = 10;
            continue;
        }
        const int mode = message.getU8();
        body.slotMana[slot] = message.getU16();
        body.slotNames[slot] = message.getString();
        if(!modeAllowed(version, mode))
            fail("Ability targeting mode");
        body.slotTargetModes[slot] = mode;
        // Version 2 permits mode 1 alone, so in effect this value is read from version 3 on.
        if(version != 2 || mode != 1)
            body.slotValues[slot] = message.getU32();
        if(version >= 17)
            body.cooldownTotals[abilityId] = message.getU32();
    }
    return body;
}

AbilityMessage::Cooldown readCooldown(InputMessage& message, int version)
{
    AbilityMessage::Cooldown cooldown;
    cooldown.abilityId = message.getU16();
    cooldown.end = message.getU32();
    // hasTotal tells a total that was not sent from a total of zero, which lets applyCastResult
    // leave the stored one alone.
    if(version >= 17) {
        cooldown.hasTotal = true;
        cooldown.total = message.getU32();
    }
    return cooldown;
}

// A rejection carries a reason and one cooldown. An acceptance has no reason, leaving it 0, and
// from version 3 may add up to four cooldowns, five in all.
AbilityMessage::CastResultBody readCastResult(InputMessage& message, int version, bool accepted)
{
    AbilityMessage::CastResultBody body;
    body.requestSequence = message.getU32();
    if(!accepted)
        body.reason = message.getU8();
    // Not read through readCooldown, because a rejection has no total even at version 17, and
    // expecting one would read past its fields.
    AbilityMessage::Cooldown first;
    first.abilityId = message.getU16();
    first.end = message.getU32();
    if(accepted && version >= 17) {
        first.hasTotal = true;
        first.total = message.getU32();
    }
    body.cooldowns.push_back(first);
    if(accepted && version >= 3) {
        const size_t count = message.getU8();
        if(count > kMaxFurtherCooldowns)
            fail("Ability cooldown limit");
        for(size_t i = 0; i < count; ++i)
            body.cooldowns.push_back(readCooldown(message, version));
    }
    return body;
}

AbilityMessage::IdentityBody readIdentities(InputMessage& message, int version)
{
    AbilityMessage::IdentityBody body;
    const size_t identityCount = message.getU16();
    if(identityCount > kMaxIdentities)
        fail("Ability identity limit");
    for(size_t i = 0; i < identityCount; ++i) {
        const uint32 creatureId = message.getU32();
        CreatureIdentity identity;
        identity.stamp = message.getU32();
        // Older versions leave these fields at the defaults of CreatureIdentity.
        if(version >= 13) {
            identity.statusEndA = message.getU32();
            identity.statusEndB = message.getU32();
        }
        if(version >= 14)
            identity.targetable = message.getU8() != 0;
        // The serial is not in the message but looked up among the creatures the client knows at
        // this moment; an unknown creature keeps the default.
        if(const CreaturePtr creature = g_map.getCreatureById(creatureId))
            identity.serial = creature->getInstanceSerial();
        // A creature listed twice keeps its last entry.
        body.identities[creatureId] = identity;
    }
    const size_t presentationCount = message.getU16();
    if(presentationCount > kMaxPresentations)
        fail("Ability effect limit");
    for(size_t i = 0; i < presentationCount; ++i) {
        const AbilityPresentation presentation = AbilityState::readPresentation(message, version);
        body.presentations[presentation.presentationId] = presentation;
    }
    return body;
}

AbilityMessage::PresentationOutcomeBody readPresentationOutcome(InputMessage& message, int version)
{
    // The message repeats the whole presentation, so applying it does not depend on an earlier
    // snapshot having listed it.
    AbilityMessage::PresentationOutcomeBody body;
    body.presentation = AbilityState::readPresentation(message, version);
    body.outcome = message.getU8();
    body.x = message.getU32();
    body.y = message.getU32();
    body.floor = message.getU8();
    if(body.floor > kMaxFloor)
        fail("Ability floor");
    return body;
}

ChainStep readChainStep(InputMessage& message)
{
    ChainStep step;
    step.chainId = message.getU32();
    step.segment = message.getU8();
    step.endFlag = message.getU8();
    step.startTime = message.getU32();
    step.endTime = message.getU32();
    step.pointTime = message.getU32();
    step.x = message.getU32();
    step.y = message.getU32();
    step.floor = message.getU8();
    step.missileType = message.getU16();
    step.effectId = message.getU16();
    // Unsigned subtraction holds across a clock wrap: start 4294967290 and end 100 give 106.
    const uint32 duration = step.endTime - step.startTime;
    const bool missileKnown = (step.missileType >= 1 && step.missileType <= 15) || step.missileType == kItemMissile;
    // Comparing the two differences keeps pointTime between start and end. With start 1000 and end
    // 1500, a point at 1200 passes as 200 within 500, while one at 900 wraps to a huge value and
    // fails.
    if(step.chainId == 0 || step.endFlag > 2 || step.floor > kMaxFloor || !withinMap(step.x, step.y) ||
       duration > kMaxChainDuration || duration < step.pointTime - step.startTime || !missileKnown ||
       step.effectId < 1 || step.effectId > kMaxImpactEffect)
        fail("Chain event");
    return step;
}

AbilityMessage::MeleeImpactBody readMeleeImpact(InputMessage& message)
{
    AbilityMessage::MeleeImpactBody body;
    body.attackerId = message.getU32();
    body.attackerStamp = message.getU32();
    body.eventTime = message.getU32();
    body.x = message.getU32();
    body.y = message.getU32();
    body.floor = message.getU8();
    body.effectId = message.getU16();
    // Zero is refused for the attacker's id and stamp, and the effect must lie between 1 and 25.
    if(body.attackerId == 0 || body.attackerStamp == 0 || body.floor > kMaxFloor || !withinMap(body.x, body.y) ||
       body.effectId < 1 || body.effectId > kMaxImpactEffect)
        fail("Melee impact");
    return body;
}

RankRow readRankRow(InputMessage& message)
{
    RankRow row;
    row["id"] = message.getU16();
    // The order of the keys is the order of the fields in the message, so the lists cannot be
    // rearranged freely. These eight are 32-bit, the four after them 16-bit.
    for(const char* key : {"rank", "cap", "damage", "nextDamage", "cc", "nextCc", "cooldown", "nextCooldown"})
        row[key] = message.getU32();
    for(const char* key : {"bonus", "nextBonus", "revive", "nextRevive"})
        row[key] = message.getU16();
    return row;
}

AbilityMessage::RankBody readRankState(InputMessage& message)
{
    AbilityMessage::RankBody body;
    body.rankSchema = message.getU16();
    body.rankValue = message.getU32();
    body.rankPointsTotal = message.getU32();
    body.rankPointsSpent = message.getU32();
    body.rankRevision = message.getU32();
    const size_t rowCount = message.getU8();
    // Spent points may not exceed the total, so total minus spent cannot wrap below zero. Zero
    // rows are accepted.
    if(body.rankSchema > kMaxRankSchema || rowCount > kMaxRankRows || body.rankPointsTotal < body.rankPointsSpent ||
       body.rankPointsTotal > kMaxRankPoints)
        fail("Rank state");
    for(size_t i = 0; i < rowCount; ++i) {
        const uint8 slot = message.getU8();
        RankRow row = readRankRow(message);
        // Rank 3 of cap 5 passes; rank 0, or rank 6 of cap 5, rejects the whole message, including
        // rows already read.
        if(slot > kMaxSlot || row["rank"] < 1 || row["rank"] > row["cap"] || row["cap"] > kMaxRankCap)
            fail("Rank row");
        body.rankRows[slot] = std::move(row);
    }
    return body;
}

} // namespace

AbilityMessage AbilityMessage::read(InputMessage& message)
{
    AbilityMessage result;
    result.version = message.getU8();
    // Tested before anything else is read, since the version decides the layout of what follows.
    if(result.version < 1 || result.version > kMaxVersion)
        fail("Unknown ability version");
    result.kind = message.getU8();
    result.session = message.getU32();
    result.sequence = message.getU32();
    result.serverTime = message.getU32();
    // The range tests must come first because they guard the index into kKindSince. A chain event
    // needs version 5, a melee impact version 7 and a rank state version 15.
    if(result.kind < State || result.kind > RankState || result.version < kKindSince[result.kind])
        fail("Unknown ability event");
    result.readBody(message);
    return result;
}

// Each kind must store the body type that apply later takes out for it, so the two switches have
// to change together.
void AbilityMessage::readBody(InputMessage& message)
{
    switch(kind) {
    case State: body = readState(message, version); break;
    case CastAccepted:
    case CastRejected: body = readCastResult(message, version, kind == CastAccepted); break;
    case IdentitySnapshot: body = readIdentities(message, version); break;
    case PresentationLanded:
    case PresentationEnded: body = readPresentationOutcome(message, version); break;
    case ChainEventKind: body = readChainStep(message); break;
    case MeleeImpactKind: body = readMeleeImpact(message); break;
    default: body = readRankState(message); break;
    }
}
