/*
 * Builds the server's ability and projectile messages as byte strings and reads the client's
 * ability messages back into a struct. Each builder starts a Writer, which puts the opcode first,
 * and appends its fields in wire order; the ability builders go through header() for the common
 * part and let the header's version decide which optional fields follow. The decoder walks the
 * bytes with a Reader that refuses to pass their end. Both directions use little-endian numbers,
 * and no state is kept between calls.
 */
#include <tools/net/fakegameserver/abilitywire.h>

namespace fakegame {
namespace {

class Writer
{
public:
    // Taking the opcode here means no message can be started without it.
    explicit Writer(uint8_t opcode) { u8(opcode); }
    Writer& u8(uint8_t v)
    {
        m_bytes.push_back(static_cast<char>(v));
        return *this;
    }
    // Low byte first: 0x1234 goes out as 34 12. The u32 below does the same with its two halves,
    // so the whole number is little-endian.
    Writer& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Writer& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // The prefix counts bytes in a u16, so the text must not exceed 65535 bytes if the prefix is
    // to match what follows.
    Writer& str(const std::string& s)
    {
        u16(static_cast<uint16_t>(s.size()));
        m_bytes += s;
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class Reader
{
public:
    // Keeps a reference, not a copy: the string must outlive the reader.
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    bool u8(uint8_t& v)
    {
        // At the end of the bytes the read fails and leaves both the position and the caller's
        // value alone.
        if(m_pos >= m_bytes.size())
            return false;
        v = static_cast<uint8_t>(m_bytes[m_pos++]);
        return true;
    }
    bool u16(uint16_t& v)
    {
        uint8_t lo = 0, hi = 0;
        // A failed read may already have used up the low byte, so the caller has to give up on the
        // message rather than try another field.
        if(!u8(lo) || !u8(hi))
            return false;
        // Bytes 34 12 give 0x34 | 0x1200 = 0x1234, the reverse of the writer.
        v = static_cast<uint16_t>(lo | (hi << 8));
        return true;
    }
    bool u32(uint32_t& v)
    {
        uint16_t lo = 0, hi = 0;
        if(!u16(lo) || !u16(hi))
            return false;
        v = lo | (static_cast<uint32_t>(hi) << 16);
        return true;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
};

constexpr uint8_t kAbilityOpcode = 55;
constexpr uint8_t kProjectileOpcode = 53;

// Starts each opcode 55 message. With the opcode this is 15 bytes: three single bytes and three
// u32 values.
Writer header(const AbilityHeader& h)
{
    Writer w(kAbilityOpcode);
    w.u8(h.version).u8(h.kind).u32(h.session).u32(h.sequence).u32(h.serverTime);
    return w;
}

// Shared by the snapshot and the outcome messages, so a change of layout here reaches both. A
// record takes 28 bytes, or 29 from version 3 on with the style.
void writePresentation(Writer& w, uint8_t version, const AbilityPresentationWire& p)
{
    w.u32(p.presentationId).u16(p.abilityId).u32(p.auxA).u32(p.casterId).u32(p.casterStamp).u32(p.auxB);
    w.u32(p.endTime).u16(p.effectId);
    if(version >= 3)
        w.u8(p.style);
}

} // namespace

std::string abilityStateMessage(const AbilityHeader& h, uint32_t echoTime, const std::string& championKit,
                                const std::vector<AbilityGrant>& grants)
{
    Writer w = header(h);
    w.u32(echoTime);
    if(h.version >= 2)
        w.str(championKit);
    // The count is a single byte, so at most 255 grants can be announced correctly.
    w.u8(static_cast<uint8_t>(grants.size()));
    for(const AbilityGrant& g : grants) {
        w.u8(g.slot).u16(g.abilityId).u32(g.cooldownEnd);
        // A version 1 grant stops after the cooldown's end, 7 bytes in all.
        if(h.version == 1)
            continue;
        w.u8(g.mode).u16(g.mana).str(g.name);
        // Version 2 leaves the slot value out for mode 1 alone; from version 3 on it is there for
        // every mode.
        if(h.version != 2 || g.mode != 1)
            w.u32(g.slotValue);
        if(h.version >= 17)
            w.u32(g.cooldownTotal);
    }
    return w.bytes();
}

std::string castResultMessage(const AbilityHeader& h, uint32_t requestSequence, uint8_t reason,
                              const AbilityCooldown& cooldown, const std::vector<AbilityCooldown>& further)
{
    // The kind picks the layout: 2 is the accepted form, and any other value gets the rejected
    // form with a reason byte.
    const bool accepted = h.kind == 2;
    Writer w = header(h);
    w.u32(requestSequence);
    if(!accepted)
        w.u8(reason);
    w.u16(cooldown.abilityId).u32(cooldown.end);
    // The totals and the list of further cooldowns belong to the accepted form. At version 17 with
    // one further cooldown the message is 15 + 4 + 10 + 1 + 10 = 40 bytes, while a rejection is 26
    // bytes at every version.
    if(accepted && h.version >= 17)
        w.u32(cooldown.total);
    if(accepted && h.version >= 3) {
        w.u8(static_cast<uint8_t>(further.size()));
        for(const AbilityCooldown& c : further) {
            w.u16(c.abilityId).u32(c.end);
            if(h.version >= 17)
                w.u32(c.total);
        }
    }
    return w.bytes();
}

std::string identitySnapshotMessage(const AbilityHeader& h, const std::vector<AbilityIdentity>& identities,
                                    const std::vector<AbilityPresentationWire>& presentations)
{
    Writer w = header(h);
    w.u16(static_cast<uint16_t>(identities.size()));
    for(const AbilityIdentity& i : identities) {
        w.u32(i.creatureId).u32(i.stamp);
        // An identity grows with the version: 8 bytes up to version 12, 16 at version 13 and 17
        // from version 14 on.
        if(h.version >= 13)
            w.u32(i.statusEndA).u32(i.statusEndB);
        if(h.version >= 14)
            w.u8(i.targetable ? 1 : 0);
    }
    w.u16(static_cast<uint16_t>(presentations.size()));
    for(const AbilityPresentationWire& p : presentations)
        writePresentation(w, h.version, p);
    return w.bytes();
}

std::string presentationOutcomeMessage(const AbilityHeader& h, const AbilityPresentationWire& presentation,
                                       uint8_t outcome, uint32_t x, uint32_t y, uint8_t floor)
{
    Writer w = header(h);
    writePresentation(w, h.version, presentation);
    w.u8(outcome).u32(x).u32(y).u8(floor);
    return w.bytes();
}

std::string chainEventMessage(const AbilityHeader& h, const ChainEventWire& e)
{
    Writer w = header(h);
    w.u32(e.chainId).u8(e.segment).u8(e.endFlag).u32(e.startTime).u32(e.endTime).u32(e.pointTime);
    w.u32(e.x).u32(e.y).u8(e.floor).u16(e.missileType).u16(e.effectId);
    return w.bytes();
}

std::string meleeImpactMessage(const AbilityHeader& h, const MeleeImpactWire& m)
{
    Writer w = header(h);
    w.u32(m.attackerId).u32(m.attackerStamp).u32(m.eventTime).u32(m.x).u32(m.y).u8(m.floor).u16(m.effectId);
    return w.bytes();
}

std::string rankStateMessage(const AbilityHeader& h, const RankStateWire& r)
{
    Writer w = header(h);
    w.u16(r.schema).u32(r.value).u32(r.pointsTotal).u32(r.pointsSpent).u32(r.revision);
    w.u8(static_cast<uint8_t>(r.rows.size()));
    for(const RankRowWire& row : r.rows) {
        // A row has a fixed size of 43 bytes: slot and id take 3, the eight values 32 and the four
        // extras 8. The arrays carry no count, so changing their length in the struct changes the
        // wire format.
        w.u8(row.slot).u16(row.id);
        for(uint32_t v : row.values)
            w.u32(v);
        for(uint16_t v : row.extras)
            w.u16(v);
    }
    return w.bytes();
}

std::string projectileMessage(const ProjectileWire& p)
{
    Writer w(kProjectileOpcode);
    // The u32 after the projectile id is always written as zero and has no field in the struct.
    // Without the two ids below, a record is 32 bytes long.
    w.u8(p.version).u8(p.state).u32(p.projectileId).u32(0).u32(p.x).u32(p.y).u8(p.floor).u32(p.aimX).u32(p.aimY);
    w.u32(p.time);
    // An exact match, unlike the "at least" tests of the ability messages: a record marked version
    // 4 would not carry the two ids.
    if(p.version == 3)
        w.u16(p.missileId).u16(p.effectId);
    return w.bytes();
}

std::optional<ClientAbilityMessage> decodeClientAbility(const std::string& bytes)
{
    Reader r(bytes);
    uint8_t opcode = 0, version = 0;
    ClientAbilityMessage m;
    // The checks run left to right and stop at the first failure, so the kind is read only after
    // the opcode and version are known to match.
    if(!r.u8(opcode) || opcode != kAbilityOpcode || !r.u8(version) || version != 17 || !r.u8(m.kind))
        return std::nullopt;
    // Stays false for a kind without a case below, which makes unknown kinds fail like short
    // messages.
    bool ok = false;
    switch(m.kind) {
    case 1: ok = r.u32(m.clientTime); break;
    case 3: ok = r.u32(m.session) && r.u32(m.clientTime); break;
    case 2:
        ok = r.u32(m.session) && r.u32(m.sequence) && r.u8(m.slot) && r.u16(m.abilityId) && r.u32(m.targetId) &&
             r.u32(m.targetStamp);
        break;
    case 5:
        ok = r.u32(m.session) && r.u32(m.sequence) && r.u8(m.slot) && r.u16(m.abilityId) && r.u16(m.x) && r.u16(m.y) &&
             r.u8(m.floor);
        break;
    case 6:
        ok = r.u32(m.session) && r.u32(m.sequence) && r.u8(m.slot) && r.u16(m.abilityId) && r.u16(m.rankSchema) &&
             r.u32(m.rank) && r.u32(m.rankRevision);
        break;
    default: break;
    }
    // Leftover bytes are an error too: kind 1 must be exactly 7 bytes, and an eighth makes the
    // result empty. A partly filled message is never returned.
    if(!ok || !r.atEnd())
        return std::nullopt;
    return m;
}

} // namespace fakegame
