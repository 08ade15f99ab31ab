/*
 * Translates attribute codes between the numbering a dat file uses and the one held in memory, by
 * client version. The header's heldCode maps versions from 1000 up itself and sends older ones
 * here; fileCode inverts whichever mapping applies by trying it code by code, so a changed mapping
 * reaches reading and writing alike.
 */
#include <client/objects/thingtypelayout.h>

#include <client/game/game.h>
#include <client/objects/thingtype.h>

// heldCode maps file code 16 of the newest files inline, where the attribute names are not known.
static_assert(ThingAttr253 == 253);

namespace {

// Files of 740 to 754: codes 1 to 15 moved up one (multiUse and forceUse swapped), and the
// codes from 16 to 28 in an order of their own.
uint8 heldCode740(uint8 code)
{
    // Zero must leave before the shift: it is held unchanged, while 1 becomes 2.
    if(code == 0)
        return code;
    if(code <= 15) {
        const uint8 raised = code + 1;
        if(raised == ThingAttrForceUse)
            return ThingAttrMultiUse;
        if(raised == ThingAttrMultiUse)
            return ThingAttrForceUse;
        return raised;
    }
    switch(code) {
    // Codes 16 and 21 both become light, so fileCode writes light back as 16.
    case 16: return ThingAttrLight;
    case 17: return ThingAttr252;
    case 18: return ThingAttrFullGround;
    case 19: return ThingAttrElevation;
    case 20: return ThingAttrDisplacement;
    case 21: return ThingAttrLight;
    case 22: return ThingAttrMinimapColor;
    case 23: return ThingAttrRotateable;
    case 24: return ThingAttrLyingCorpse;
    case 25: return ThingAttrHangable;
    case 26: return ThingAttrHookSouth;
    case 27: return ThingAttrHookEast;
    case 28: return ThingAttrAnimateAlways;
    default: return code;
    }
}

} // namespace

uint8 ThingTypeLayout::olderHeldCode(uint8 code) const
{
    if(clientVersion >= 860)
        return code;
    // Code 8 means chargeable here, so the codes above it move down one: 9 is held as 8.
    if(clientVersion >= 780) {
        if(code == 8)
            return ThingAttrChargeable;
        return code > 8 ? code - 1 : code;
    }
    if(clientVersion >= 755)
        return code == 23 ? static_cast<uint8>(ThingAttr252) : code;
    if(clientVersion >= 740)
        return heldCode740(code);
    return code;
}

int ThingTypeLayout::fileCode(uint8 held) const
{
    // Counting up makes the lowest code win: from version 1000 on, 16 and 254 are both held as
    // 253, and 16 is returned.
    for(int code = 0; code < ThingLastAttr; ++code) {
        if(heldCode(static_cast<uint8>(code)) == held)
            return code;
    }
    return -1;
}

ThingTypeLayout ThingTypeLayout::current()
{
    // Filled afresh on each call, so a save follows the version and features of that moment, not
    // those of the load.
    ThingTypeLayout layout;
    layout.clientVersion = g_game.getClientVersion();
    layout.wideSpriteIds = g_game.getFeature(Qzc::WideSpriteIds);
    layout.animatorBlocks = g_game.getFeature(Qzc::AnimatorBlocks);
    layout.creatureFrameGroups = g_game.getFeature(Qzc::CreatureFrameGroups);
    return layout;
}
