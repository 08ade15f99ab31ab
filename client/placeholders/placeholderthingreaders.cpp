// Stands in for the protocol's thing readers until they land: the same wire layout of positions,
// outfits and items, without their checks and logs.
#include <client/game/game.h>
#include <client/game/protocolgame.h>
#include <client/objects/item.h>
#include <client/objects/thingtype.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

// Consumes five bytes: two for x, two for y and one for z.
Position ProtocolGame::getPosition(const InputMessagePtr& msg)
{
    // Separate statements fix the read order; constructor arguments could be evaluated in another
    // order.
    const uint16 x = msg->getU16();
    const uint16 y = msg->getU16();
    const uint8 z = msg->getU8();
    return Position(x, y, z);
}

Outfit ProtocolGame::getOutfit(const InputMessagePtr& msg)
{
    Outfit outfit;
    // The feature decides between two bytes and one; the wrong width would shift every later read.
    const int lookType = g_game.getFeature(Qzc::WideLookType) ? msg->getU16() : msg->getU8();
    // A nonzero look type is followed by four bytes, or five with addons; zero is followed by a
    // two-byte id instead.
    if(lookType != 0) {
        outfit.setId(lookType);
        outfit.setHead(msg->getU8());
        outfit.setBody(msg->getU8());
        outfit.setLegs(msg->getU8());
        outfit.setFeet(msg->getU8());
        if(g_game.getFeature(Qzc::OutfitAddons))
            outfit.setAddons(msg->getU8());
    } else {
        outfit.setAuxId(msg->getU16());
    }
    // Applies to both forms, so an outfit with look type zero carries a mount too.
    if(g_game.getFeature(Qzc::Mounts))
        outfit.setMount(msg->getU16());
    return outfit;
}

ItemPtr ProtocolGame::getItem(const InputMessagePtr& msg, int id)
{
    // Zero means that the id is still in the message.
    if(id == 0)
        id = msg->getU16();
    const ItemPtr item = Item::create(id);
    // Throws before reading on, since the bytes that follow depend on the item's type.
    if(item->getId() == 0)
        stdext::throw_exception(stdext::format("unable to create item with invalid id %d", id));
    // Read only to move past it, like the animation byte below.
    if(g_game.getFeature(Qzc::MarkBytes))
        msg->getU8();
    const ThingType* type = item->rawGetThingType();
    // Other kinds have no count byte in the message.
    if(type->isStackable() || type->isFluidContainer() || type->isSplash() || type->isChargeable())
        item->setCount(msg->getU8());
    if(g_game.getFeature(Qzc::AnimatedItemByte) && item->getAnimationPhases() > 1)
        msg->getU8();
    item->setRarity(msg->getU8());
    item->setItemizationTooltip(msg->getString());
    return item;
}
