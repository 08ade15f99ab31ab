/*
 * Keeps the shown items of an open container in step with the changes reported for it. Each change
 * first turns the slot of the whole container into one of the shown page by taking off the first
 * index, then edits the list, renews the item positions and last calls the script event, so
 * scripts see the finished state. The size counts the whole content and is kept apart from the
 * number of shown items.
 */
#include <client/objects/container.h>

#include <client/game/messagefaults.h>
#include <framework/core/logger.h>

Container::Container(int id, int capacity, const std::string& name, const ItemPtr& containerItem, bool hasParent,
                     bool isUnlocked, bool hasPages, int containerSize, int firstIndex)
    : m_id(id), m_capacity(capacity), m_containerItem(containerItem), m_name(name), m_hasParent(hasParent),
      m_unlocked(isUnlocked), m_hasPages(hasPages), m_size(containerSize), m_firstIndex(firstIndex)
{}

ItemPtr Container::getItem(int slot) const
{
    return isShownSlot(slot) ? m_items[slot] : nullptr;
}

// Container 2 and slot 5 give (0xFFFF, 0x42, 5).
Position Container::getSlotPosition(int slot) const
{
    return Position(0xFFFF, static_cast<uint16>(m_id) | 0x40, static_cast<uint8>(slot));
}

// Returns the first match among the shown items; a subType of -1 accepts any. Empty slots are
// skipped.
ItemPtr Container::findItemById(uint32 itemId, int subType) const
{
    for(const ItemPtr& item : m_items) {
        if(item && item->getId() == itemId && (subType == -1 || item->getSubType() == subType))
            return item;
    }
    return nullptr;
}

void Container::onOpen(const ContainerPtr& previousContainer)
{
    callLuaField("onOpen", previousContainer);
}

void Container::onClose()
{
    m_closed = true;
    callLuaField("onClose");
}

void Container::onAddItem(const ItemPtr& item, int slot)
{
    slot -= m_firstIndex;
    ++m_size;
    // Past the shown page the item only makes the container larger.
    const bool full = getItemsCount() >= kMaxShownItems;
    if((m_hasPages && slot > m_capacity) || (full && slot != 0)) {
        callLuaField("onSizeChange", m_size);
        return;
    }
    // Only slot 0 decides the place: an item for any other slot goes to the end.
    if(slot == 0)
        m_items.push_front(item);
    else
        m_items.push_back(item);
    if(full)
        m_items.pop_back();
    updateItemsPositions();
    callLuaField("onSizeChange", m_size);
    callLuaField("onAddItem", slot, item);
}

// Neither changes the size nor raises an event, as the constructor already received the full size.
void Container::onAddItems(const std::vector<ItemPtr>& items)
{
    for(const ItemPtr& item : items) {
        if(getItemsCount() >= kMaxShownItems)
            break;
        m_items.push_back(item);
    }
    updateItemsPositions();
}

void Container::onUpdateItem(int slot, const ItemPtr& item)
{
    slot -= m_firstIndex;
    if(!isShownSlot(slot)) {
        logParsedFault("slot not found");
        return;
    }
    // Held here so the event can still hand the replaced item to scripts.
    const ItemPtr oldItem = m_items[slot];
    m_items[slot] = item;
    if(item)
        item->setPosition(getSlotPosition(slot));
    callLuaField("onUpdateItem", slot, item, oldItem);
}

void Container::onRemoveItem(int slot, const ItemPtr& lastItem)
{
    slot -= m_firstIndex;
    // On a paged container a slot behind the shown items belongs to a later page, so just the size
    // shrinks.
    if(m_hasPages && slot >= getItemsCount()) {
        --m_size;
        callLuaField("onSizeChange", m_size);
        return;
    }
    if(!isShownSlot(slot)) {
        logParsedFault("slot not found");
        return;
    }
    const ItemPtr item = m_items[slot];
    m_items.erase(m_items.begin() + slot);
    if(lastItem) {
        onAddItem(lastItem, m_firstIndex + m_capacity - 1);
        // Takes back the increase made by onAddItem, as the item that moved up was already
        // counted: 30 goes to 31, back to 30, and then to 29 for the removal.
        --m_size;
    }
    --m_size;
    updateItemsPositions();
    callLuaField("onSizeChange", m_size);
    callLuaField("onRemoveItem", slot, item);
}

// Adding in front or erasing shifts the other items, so every position is written again.
void Container::updateItemsPositions()
{
    for(int slot = 0; slot < getItemsCount(); ++slot) {
        if(m_items[slot])
            m_items[slot]->setPosition(getSlotPosition(slot));
    }
}
