#include <tools/net/fakegameserver/abilitywire.h>

#include <tools/net/fakegameserver/bytes.h>

namespace fgs {
namespace {

constexpr uint8_t kAbilityOpcode = 55;
constexpr uint8_t kProjectileOpcode = 53;

ByteWriter header(const AbilityHeader& h)
{
    ByteWriter w;
    w.u8(kAbilityOpcode).u8(h.version).u8(h.kind).u32(h.session).u32(h.sequence).u32(h.serverTime);
    return w;
}

void writePresentation(ByteWriter& w, uint8_t version, const AbilityPresentationWire& p)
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
    ByteWriter w = header(h);
    w.u32(echoTime);
    if(h.version >= 2)
        w.str(championKit);
    w.u8(static_cast<uint8_t>(grants.size()));
    for(const AbilityGrant& g : grants) {
        w.u8(g.slot).u16(g.abilityId).u32(g.cooldownEnd);
        if(h.version == 1)
            continue;
        w.u8(g.mode).u16(g.mana).str(g.name);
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
    const bool accepted = h.kind == 2;
    ByteWriter w = header(h);
    w.u32(requestSequence);
    if(!accepted)
        w.u8(reason);
    w.u16(cooldown.abilityId).u32(cooldown.end);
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
    ByteWriter w = header(h);
    w.u16(static_cast<uint16_t>(identities.size()));
    for(const AbilityIdentity& i : identities) {
        w.u32(i.creatureId).u32(i.stamp);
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
    ByteWriter w = header(h);
    writePresentation(w, h.version, presentation);
    w.u8(outcome).u32(x).u32(y).u8(floor);
    return w.bytes();
}

std::string chainEventMessage(const AbilityHeader& h, const ChainEventWire& e)
{
    ByteWriter w = header(h);
    w.u32(e.chainId).u8(e.segment).u8(e.endFlag).u32(e.startTime).u32(e.endTime).u32(e.pointTime);
    w.u32(e.x).u32(e.y).u8(e.floor).u16(e.missileType).u16(e.effectId);
    return w.bytes();
}

std::string meleeImpactMessage(const AbilityHeader& h, const MeleeImpactWire& m)
{
    ByteWriter w = header(h);
    w.u32(m.attackerId).u32(m.attackerStamp).u32(m.eventTime).u32(m.x).u32(m.y).u8(m.floor).u16(m.effectId);
    return w.bytes();
}

std::string rankStateMessage(const AbilityHeader& h, const RankStateWire& r)
{
    ByteWriter w = header(h);
    w.u16(r.schema).u32(r.value).u32(r.pointsTotal).u32(r.pointsSpent).u32(r.revision);
    w.u8(static_cast<uint8_t>(r.rows.size()));
    for(const RankRowWire& row : r.rows) {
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
    ByteWriter w;
    w.u8(kProjectileOpcode)
        .u8(p.version)
        .u8(p.state)
        .u32(p.projectileId)
        .u32(0)
        .u32(p.x)
        .u32(p.y)
        .u8(p.floor)
        .u32(p.aimX)
        .u32(p.aimY);
    w.u32(p.time);
    if(p.version == 3)
        w.u16(p.missileId).u16(p.effectId);
    return w.bytes();
}

std::optional<ClientAbilityMessage> decodeClientAbility(const std::string& bytes)
{
    ByteReader in(bytes);
    try {
        if(in.u8() != kAbilityOpcode || in.u8() != 17)
            return std::nullopt;
        ClientAbilityMessage m;
        m.kind = static_cast<uint8_t>(in.u8());
        switch(m.kind) {
        case 1: m.clientTime = in.u32(); break;
        case 3:
            m.session = in.u32();
            m.clientTime = in.u32();
            break;
        case 2:
        case 5:
        case 6:
            m.session = in.u32();
            m.sequence = in.u32();
            m.slot = static_cast<uint8_t>(in.u8());
            m.abilityId = static_cast<uint16_t>(in.u16());
            if(m.kind == 2) {
                m.targetId = in.u32();
                m.targetStamp = in.u32();
            } else if(m.kind == 5) {
                m.x = static_cast<uint16_t>(in.u16());
                m.y = static_cast<uint16_t>(in.u16());
                m.floor = static_cast<uint8_t>(in.u8());
            } else {
                m.rankSchema = static_cast<uint16_t>(in.u16());
                m.rank = in.u32();
                m.rankRevision = in.u32();
            }
            break;
        default: return std::nullopt;
        }
        if(in.left() != 0)
            return std::nullopt;
        return m;
    } catch(const ShortRead&) {
        return std::nullopt;
    }
}

} // namespace fgs
