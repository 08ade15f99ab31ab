// Ability messages (opcode 55) and projectile presentations (opcode 53).
#include <client/game/protocolgame.h>

#include <client/game/abilitymessage.h>
#include <client/game/abilitystate.h>
#include <client/game/gameevent.h>
#include <client/game/projectilemessage.h>
#include <framework/net/inputmessage.h>

namespace {

constexpr uint8 kProjectileOpcode = 53;
constexpr uint8 kAbilityOpcode = 55;

} // namespace

void ProtocolGame::registerAbilityHandlers(HandlerTable& table)
{
    table[kProjectileOpcode] = &ProtocolGame::parseProjectilePresentation;
    table[kAbilityOpcode] = &ProtocolGame::parseAbilityMessage;
}

void ProtocolGame::parseAbilityMessage(const InputMessagePtr& msg)
{
    const AbilityMessage message = AbilityMessage::read(*msg);
    const AbilityMessage::Event event = message.apply(abilityState(), AbilityState::clientNow());
    if(event.type == AbilityMessage::Event::StateChanged)
        raiseGameEvent("onAbilityState");
    else if(event.type == AbilityMessage::Event::CastResult)
        raiseGameEvent("onAbilityResult", event.accepted, event.reason, event.requestSequence);
}

void ProtocolGame::parseProjectilePresentation(const InputMessagePtr& msg)
{
    ProjectileMessage::read(*msg).apply(abilityState(), AbilityState::clientNow());
}
