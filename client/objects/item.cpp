/*
 * Keeps the client and server id of an item in step and hands out its rarer fields without
 * allocating them for plain items. setId and setServerId each look the other id up in the loaded
 * tables, so the appearances and item types have to be there first. Readers of the rarer fields go
 * through m_extras and fall back to empty values while it is null; a setter that has something to
 * store creates it through extras().
 */
#include <client/objects/item.h>

#include <client/game/game.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/logger.h>

namespace {

size_t itemAppearanceCount()
{
    return g_things.getThingTypes(ThingCategoryItem).size();
}

// The QZB item type of a server id without the lookup's error for absent types.
ItemTypePtr itemTypeOfServerId(uint16 serverId)
{
    const ItemTypeList& types = g_things.getItemTypes();
    return serverId < types.size() ? types[serverId] : g_things.getNullItemType();
}

} // namespace

ItemPtr Item::create(int id)
{
    const ItemPtr item(new Item);
    item->setId(id);
    return item;
}

ItemPtr Item::createQzb(int serverId)
{
    const ItemPtr item(new Item);
    item->setServerId(serverId);
    return item;
}

ItemPtr Item::clone()
{
    const ItemPtr item(new Item);
    item->m_position = m_position;
    item->m_rarity = m_rarity;
    // Both ids are copied as they are; setId would look the server id up again and could arrive at
    // a different one.
    item->m_clientId = m_clientId;
    item->m_serverId = m_serverId;
    item->m_countOrSubType = m_countOrSubType;
    item->m_attribs = m_attribs;
    if(m_extras)
        item->m_extras = std::make_unique<Extras>(*m_extras);
    return item;
}

void Item::setId(uint32 id)
{
    // The rarity and tooltip belong to the old id, so they are dropped on a change; setting the
    // same id again keeps them.
    if(id != m_clientId) {
        m_rarity = 255;
        if(m_extras)
            m_extras->tooltip.clear();
    }
    if(id != 0 && id >= itemAppearanceCount())
        id = 0;
    m_clientId = static_cast<uint16>(id);
    m_serverId = g_things.findItemTypeByClientId(m_clientId)->getServerId();
}

void Item::setServerId(uint16 serverId)
{
    if(serverId != 0 && serverId >= g_things.getItemTypes().size())
        serverId = 0;
    m_serverId = serverId;
    const uint16 clientId = itemTypeOfServerId(serverId)->getClientId();
    // The item type may name an appearance that is not loaded. The item then keeps its server id
    // but has client id 0, so isValid is false.
    m_clientId = clientId < itemAppearanceCount() ? clientId : 0;
}

const ThingTypePtr& Item::getThingType()
{
    return g_things.getThingType(m_clientId, ThingCategoryItem);
}

ThingType* Item::rawGetThingType()
{
    const ThingTypeList& types = g_things.getThingTypes(ThingCategoryItem);
    // A dat file loaded after the id was set may hold fewer appearances.
    return m_clientId < types.size() ? types[m_clientId].get() : g_things.getNullThingType().get();
}

std::string Item::getName()
{
    return g_things.findItemTypeByClientId(m_clientId)->getName();
}

bool Item::isValid()
{
    return m_clientId != 0 && m_clientId < itemAppearanceCount();
}

int Item::getCount()
{
    return isStackable() ? m_countOrSubType : 1;
}

int Item::getSubType()
{
    if(rawGetThingType()->isSplash() || isFluidContainer())
        return m_countOrSubType;
    return g_game.getClientVersion() <= 862 ? 1 : 0;
}

Item::Extras& Item::extras()
{
    if(!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

const std::string& Item::getItemizationTooltip() const
{
    // A reference is returned, so the fallback has to outlive the call.
    static const std::string none;
    return m_extras ? m_extras->tooltip : none;
}

const Color& Item::getColor() const
{
    static const Color none{0, 0, 0, 0};
    return m_extras ? m_extras->color : none;
}

void Item::setColor(const Color& color)
{
    if(m_extras || color != Color(0, 0, 0, 0))
        extras().color = color;
}

const ItemVector& Item::containerItems() const
{
    static const ItemVector none;
    return m_extras ? m_extras->containerItems : none;
}

void Item::clearContainerItems()
{
    if(m_extras)
        m_extras->containerItems.clear();
}

ItemPtr Item::getContainerItem(int slot) const
{
    const ItemVector& items = containerItems();
    if(slot < 0 || slot >= static_cast<int>(items.size()))
        return nullptr;
    return items[slot];
}

void Item::addContainerItemIndexed(const ItemPtr& item, int slot)
{
    // Without extras the list is the empty one, so any slot is refused here and m_extras is not
    // null below.
    if(slot < 0 || slot >= static_cast<int>(containerItems().size())) {
        logTraceError("slot not found");
        return;
    }
    m_extras->containerItems[slot] = item;
}

void Item::removeContainerItem(int slot)
{
    if(slot < 0 || slot >= static_cast<int>(containerItems().size())) {
        logTraceError("slot not found");
        return;
    }
    // The slot is emptied, not erased, so the items after it keep their index; writeContainerItems
    // passes over the null.
    m_extras->containerItems[slot] = nullptr;
}
