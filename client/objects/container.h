#pragma once

#include <deque>
#include <string>

#include <client/map/position.h>
#include <client/objects/item.h>
#include <framework/lua/luaobject.h>

class Container;
using ContainerPtr = stdext::shared_object_ptr<Container>;

/// The client's copy of one container the server opened for the player: the shown items,
/// possibly one page of a larger content. The game session feeds it the server's changes, each
/// reported to scripts by an event on the container. Slots given to the operations count from
/// the start of the whole container.
class Container : public LuaObject
{
public:
    // The shown items a container keeps: a server may announce more than any page holds, and
    // a slot's position keeps only 8 bits of the slot. An item put in front of a full list
    // pushes the last one out; one added behind it only counts in the size.
    static constexpr int kMaxShownItems = 256;

    Container(int id, int capacity, const std::string& name, const ItemPtr& containerItem, bool hasParent,
              bool isUnlocked, bool hasPages, int containerSize, int firstIndex);

    // Null outside the shown items.
    ItemPtr getItem(int slot) const;
    std::deque<ItemPtr> getItems() const { return m_items; }
    int getItemsCount() const { return static_cast<int>(m_items.size()); }
    Position getSlotPosition(int slot) const;
    int getId() const { return m_id; }
    int getCapacity() const { return m_capacity; }
    const ItemPtr& getContainerItem() const { return m_containerItem; }
    const std::string& getName() const { return m_name; }
    bool hasParent() const { return m_hasParent; }
    bool isClosed() const { return m_closed; }
    bool isUnlocked() const { return m_unlocked; }
    bool hasPages() const { return m_hasPages; }
    int getSize() const { return m_size; }
    int getFirstIndex() const { return m_firstIndex; }
    ItemPtr findItemById(uint32 itemId, int subType) const;

    void onOpen(const ContainerPtr& previousContainer);
    void onClose();
    void onAddItem(const ItemPtr& item, int slot);
    void onAddItems(const std::vector<ItemPtr>& items);
    void onUpdateItem(int slot, const ItemPtr& item);
    void onRemoveItem(int slot, const ItemPtr& lastItem);

private:
    bool isShownSlot(int slot) const { return slot >= 0 && slot < getItemsCount(); }
    void updateItemsPositions();

    int m_id;
    int m_capacity;
    ItemPtr m_containerItem;
    std::string m_name;
    bool m_hasParent;
    bool m_closed = false;
    bool m_unlocked;
    bool m_hasPages;
    int m_size;
    int m_firstIndex;
    std::deque<ItemPtr> m_items;
};
