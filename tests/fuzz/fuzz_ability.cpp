// Ability messages (opcode 55) and projectile records (opcode 53) from the server: a run of
// records, each its opcode byte first, read and applied to one fresh ability state until the
// input ends or a record is refused. A refused record must leave the state as it was.
#include <client/game/abilitymessage.h>
#include <client/game/abilitystate.h>
#include <client/game/projectilemessage.h>
#include <framework/net/inputmessage.h>
#include <framework/stdext/exception.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// What a refused record could have touched if it were applied in part.
bool sameState(const AbilityState& a, const AbilityState& b)
{
    return a.lastSequence == b.lastSequence && a.session == b.session && a.slotAbilities == b.slotAbilities &&
           a.identities.size() == b.identities.size() && a.presentations.size() == b.presentations.size() &&
           a.chainEvents.size() == b.chainEvents.size() && a.chainGates.size() == b.chainGates.size() &&
           a.rankRows == b.rankRows && a.meleeImpacts.size() == b.meleeImpacts.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > InputMessage::kMaxBodySize)
        return 0;
    static InputMessage message;
    message.setBuffer(std::string(reinterpret_cast<const char*>(data), size));
    AbilityState state;
    double now = 1000;
    while(!message.eof()) {
        const AbilityState before = state;
        try {
            const uint8 opcode = message.getU8();
            if(opcode == 53)
                ProjectileMessage::read(message).apply(state, now);
            else if(opcode == 55)
                AbilityMessage::read(message).apply(state, now);
            else
                return 0;
        } catch(const stdext::exception&) {
            if(!sameState(before, state))
                std::abort();
            return 0;
        }
        now += 50;
    }
    return 0;
}
