// Decoders of the ability messages the client sends: opcode 55, version, kind, then by kind
// 1 sync (client time), 3 sync (session, client time), 2 cast (session, sequence, slot, ability,
// target, stamp), 5 ground cast (session, sequence, slot, ability, position), 6 upgrade
// (session, sequence, slot, row id, rank schema, rank, rank revision).
#include <tools/net/fakegameserver/clientdecoders.h>

namespace fgs {
namespace {

const char* layoutOf(uint32_t kind)
{
    switch(kind) {
    case 1: return "u32";
    case 2: return "u32 u32 u8 u16 u32 u32";
    case 3: return "u32 u32";
    case 5: return "u32 u32 u8 u16 pos";
    case 6: return "u32 u32 u8 u16 u16 u32 u32";
    default: return nullptr;
    }
}

void decodeAbility(ByteReader& in, const SessionConfig&, FieldLog& log)
{
    log.num(in.u8());
    const uint32_t kind = in.u8();
    log.num(kind);
    if(const char* layout = layoutOf(kind))
        log.layout(in, layout);
    else
        log.word("unknown");
}

} // namespace

void registerAbilityDecoders(ClientDecoderTable& table)
{
    table[55] = {"ability", nullptr, decodeAbility};
}

} // namespace fgs
