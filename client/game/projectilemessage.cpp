/*
 * Reads a projectile record from a message and hands it on to the ability state. The read method
 * checks version, state, floor and artwork and throws on a bad value, so a caller gets a complete
 * record or none. The apply method then converts the units and leaves the record unchanged.
 */
#include <client/game/projectilemessage.h>

#include <client/game/abilitystate.h>
#include <client/objects/thingtypemanager.h>
#include <framework/net/inputmessage.h>
#include <framework/stdext/exception.h>

namespace {

constexpr uint16 kDefaultMissile = 4;
constexpr uint16 kDefaultEffect = 6;
constexpr uint8 kMaxFloor = 15;

// 1/256 tile to map pixels (32 to a tile).
double toMapPixels(uint32 value)
{
    // A tile is 256 units and 32 pixels, so 640 units give 80 pixels, or 2.5 tiles.
    return value / 8.0;
}

bool knownAppearance(uint16 id, ThingCategory category)
{
    return id != 0 && id < g_things.getThingTypes(category).size();
}

} // namespace

ProjectileMessage ProjectileMessage::read(InputMessage& message)
{
    ProjectileMessage record;
    record.version = message.getU8();
    if(record.version != 2 && record.version != 3)
        stdext::throw_exception("Unknown projectile presentation version");
    record.state = message.getU8();
    record.projectileId = message.getU32();
    // The value must still be read, or every later field would start four bytes early.
    message.getU32(); // not used
    record.x = message.getU32();
    record.y = message.getU32();
    record.floor = message.getU8();
    record.aimX = message.getU32();
    record.aimY = message.getU32();
    if(record.state < Qzc::ProjectileStart || record.state > Qzc::ProjectileClear || record.floor > kMaxFloor)
        stdext::throw_exception("Invalid projectile state");
    record.time = message.getU32();
    // Version 2 ends after the time, so fixed artwork is filled in; version 3 carries two more
    // ids.
    if(record.version == 2) {
        record.missileType = kDefaultMissile;
        record.effectId = kDefaultEffect;
        return record;
    }
    record.missileType = message.getU16();
    record.effectId = message.getU16();
    if(!knownAppearance(record.missileType, ThingCategoryMissile) ||
       !knownAppearance(record.effectId, ThingCategoryEffect))
        stdext::throw_exception("Projectile artwork");
    return record;
}

void ProjectileMessage::apply(AbilityState& target, double now) const
{
    target.applyProjectilePresentation(state, projectileId, toMapPixels(x), toMapPixels(y), floor, toMapPixels(aimX),
                                       toMapPixels(aimY), time / 1000.0, missileType, effectId, now);
}
