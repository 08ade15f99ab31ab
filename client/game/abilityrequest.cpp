/*
 * Builds the client's ability messages field by field and hands them back to the caller to send.
 * Each starts with opcode, version and kind; cast, ground cast and upgrade then go through
 * begin(), which adds the session and a fresh request sequence before the caller appends its own
 * fields. Sync takes no sequence and also works without a session. The order of the add calls is
 * the wire layout, so moving one changes the message.
 */
#include <client/game/abilityrequest.h>

#include <client/game/abilitystate.h>
#include <framework/core/clock.h>
#include <framework/net/outputmessage.h>

namespace {

enum RequestKind : uint8 {
    SyncWithoutSession = 1,
    Cast = 2,
    SyncWithSession = 3,
    GroundCast = 5,
    Upgrade = 6,
};

OutputMessagePtr header(uint8 kind)
{
    OutputMessagePtr message(new OutputMessage);
    message->addU8(AbilityRequest::kOpcode);
    message->addU8(AbilityRequest::kVersion);
    message->addU8(kind);
    return message;
}

} // namespace

uint32 AbilityRequest::clientTime()
{
    // The cast keeps the low 32 bits, so the value wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<uint32>(g_clock.micros() / 1000);
}

OutputMessagePtr AbilityRequest::sync(const AbilityState& state, uint32 clientTime)
{
    // The kind tells whether a session field follows, so this choice and the test below must
    // agree.
    OutputMessagePtr message = header(state.session != 0 ? SyncWithSession : SyncWithoutSession);
    if(state.session != 0)
        message->addU32(state.session);
    message->addU32(clientTime);
    return message;
}

OutputMessagePtr AbilityRequest::begin(AbilityState& state, uint8 kind)
{
    // Both refusals come before the increment, so a refused request uses up no number. Stopping at
    // UINT32_MAX keeps the sequence from wrapping and repeating; a stored 7 goes out as 8.
    if(state.session == 0 || state.requestSequence == UINT32_MAX)
        return nullptr;
    ++state.requestSequence;
    OutputMessagePtr message = header(kind);
    message->addU32(state.session);
    message->addU32(state.requestSequence);
    return message;
}

OutputMessagePtr AbilityRequest::cast(AbilityState& state, uint8 slot, uint16 abilityId, uint32 targetId,
                                      uint32 targetStamp)
{
    OutputMessagePtr message = begin(state, Cast);
    if(!message)
        return nullptr;
    message->addU8(slot);
    message->addU16(abilityId);
    message->addU32(targetId);
    message->addU32(targetStamp);
    return message;
}

OutputMessagePtr AbilityRequest::groundCast(AbilityState& state, uint8 slot, uint16 abilityId, const Position& position)
{
    OutputMessagePtr message = begin(state, GroundCast);
    if(!message)
        return nullptr;
    message->addU8(slot);
    message->addU16(abilityId);
    message->addU16(static_cast<uint16>(position.x));
    message->addU16(static_cast<uint16>(position.y));
    message->addU8(static_cast<uint8>(position.z));
    return message;
}

OutputMessagePtr AbilityRequest::upgrade(AbilityState& state, uint8 slot)
{
    // A slot without a rank row is refused before begin(), so the sequence stays as it was.
    const auto row = state.rankRows.find(slot);
    if(row == state.rankRows.end())
        return nullptr;
    // Copied before begin() bumps the sequence, so the row's values are the ones checked.
    const RankRow values = row->second;
    OutputMessagePtr message = begin(state, Upgrade);
    if(!message)
        return nullptr;
    message->addU8(slot);
    message->addU16(static_cast<uint16>(values.at("id")));
    message->addU16(state.rankSchema);
    message->addU32(values.at("rank"));
    message->addU32(state.rankRevision);
    return message;
}
