// The client's ability requests (game opcode 55).
#include <client/game/protocolgame.h>

#include <client/game/abilityrequest.h>
#include <client/game/abilitystate.h>
#include <framework/net/outputmessage.h>

void ProtocolGame::sendAbilitySync()
{
    // Straight to the connection: a sync asked for from a refused script call still goes out.
    Protocol::send(AbilityRequest::sync(abilityState(), AbilityRequest::clientTime()));
}

void ProtocolGame::sendAbilityCast(uint8 slot, uint16 abilityId, uint32 targetId, uint32 targetStamp)
{
    if(const OutputMessagePtr message = AbilityRequest::cast(abilityState(), slot, abilityId, targetId, targetStamp))
        send(message);
}

void ProtocolGame::sendGroundAbilityCast(uint8 slot, uint16 abilityId, const Position& position)
{
    if(const OutputMessagePtr message = AbilityRequest::groundCast(abilityState(), slot, abilityId, position))
        send(message);
}

void ProtocolGame::sendAbilityUpgrade(uint8 slot)
{
    if(const OutputMessagePtr message = AbilityRequest::upgrade(abilityState(), slot))
        send(message);
}
