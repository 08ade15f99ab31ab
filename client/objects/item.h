#pragma once

#include <memory>
#include <string>
#include <vector>

#include <client/objects/pooledobject.h>
#include <client/objects/thing.h>
#include <framework/core/binarytree.h>
#include <framework/core/outputbinarytree.h>
#include <framework/stdext/color.h>
#include <framework/stdext/packed_attributes.h>

class Item;
using ItemPtr = stdext::shared_object_ptr<Item>;
using ItemVector = std::vector<ItemPtr>;

// The codes of an item's optional attributes, also those of its records in map files.
enum ItemAttr : uint8 {
    ItemAttrActionId = 4,
    ItemAttrUniqueId = 5,
    ItemAttrText = 6,
    ItemAttrDesc = 7,
    ItemAttrTeleDestination = 8,
    ItemAttrDepotId = 10,
    ItemAttrRuneCharges = 12,
    ItemAttrHouseDoorId = 14,
    ItemAttrCount = 15,
    ItemAttrCharges = 22,
    ItemAttrContainerItems = 23,
};

/// One item instance: its client and server ids, count or subtype, itemization presentation,
/// optional attributes, the items inside it (as a map file gives them) and a tint. It picks the
/// pattern and phase of its appearance that are drawn. Items come from their own slot pool: a
/// map description makes and drops them by the thousand. Final, so that its own type lookups
/// and those through an ItemPtr are direct calls.
class Item final : public Thing, public PooledObject<Item>
{
public:
    static ItemPtr create(int id);
    static ItemPtr createQzb(int serverId);
    // A new item with the same fields; the attribute map is copied, container items shared.
    ItemPtr clone();

    void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView = nullptr) override;
    void setId(uint32 id) override;
    uint32 getId() override { return m_clientId; }
    bool isItem() override { return true; }
    const ThingTypePtr& getThingType() override;
    ThingType* rawGetThingType() override;
    int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0,
                     int animationPhase = 0) override;

    void setServerId(uint16 serverId);
    uint16 getServerId() const { return m_serverId; }
    std::string getName();
    bool isValid();
    bool isMoveable() { return !isNotMoveable(); }

    int getCount();
    int getSubType();
    // Keeps the low 8 bits, whatever the appearance.
    void setCount(int count) { m_countOrSubType = static_cast<uint8>(count); }
    uint8 getCountOrSubType() const { return m_countOrSubType; }

    uint8 getRarity() const { return m_rarity; }
    void setRarity(uint8 rarity) { m_rarity = rarity; }
    const std::string& getItemizationTooltip() const;
    void setItemizationTooltip(const std::string& tooltip)
    {
        // Most items have none and keep no extras for it.
        if(m_extras || !tooltip.empty())
            extras().tooltip = tooltip;
    }

    std::string getText() const { return m_attribs.get<std::string>(ItemAttrText); }
    void setText(const std::string& text) { m_attribs.set(ItemAttrText, text); }
    std::string getDescription() const { return m_attribs.get<std::string>(ItemAttrDesc); }
    void setDescription(const std::string& desc) { m_attribs.set(ItemAttrDesc, desc); }
    Position getTeleportDestination() const { return m_attribs.get<Position>(ItemAttrTeleDestination); }
    void setTeleportDestination(const Position& pos) { m_attribs.set(ItemAttrTeleDestination, pos); }
    uint16 getActionId() const { return m_attribs.get<uint16>(ItemAttrActionId); }
    void setActionId(uint16 id) { m_attribs.set(ItemAttrActionId, id); }
    uint16 getUniqueId() const { return m_attribs.get<uint16>(ItemAttrUniqueId); }
    void setUniqueId(uint16 id) { m_attribs.set(ItemAttrUniqueId, id); }
    uint8 getHouseDoorId() const { return m_attribs.get<uint8>(ItemAttrHouseDoorId); }
    void setHouseDoorId(uint8 id) { m_attribs.set(ItemAttrHouseDoorId, id); }
    bool hasAttr(ItemAttr attr) const { return m_attribs.has(attr); }

    ItemVector getContainerItems() const { return containerItems(); }
    // Null outside the list.
    ItemPtr getContainerItem(int slot) const;
    void addContainerItem(const ItemPtr& item) { extras().containerItems.push_back(item); }
    // Outside the list these change nothing and log the slot.
    void addContainerItemIndexed(const ItemPtr& item, int slot);
    void removeContainerItem(int slot);
    void clearContainerItems();

    // Fully transparent, no tint, unless set.
    const Color& getColor() const;
    void setColor(const Color& color);

    // The pattern of the appearance the item shows; an invalid item keeps the given values.
    void calculatePatterns(int& xPattern, int& yPattern, int& zPattern);
    int calculateAnimationPhase(bool animate);

    // The item's records in a map file (itemqzbm.cpp): the node's kind and server id are read
    // already; a failure is logged and what was read stays.
    void unserializeItem(const BinaryTreePtr& node);
    void serializeItem(const OutputBinaryTreePtr& out);

private:
    // What few items carry. Kept apart so that the many plain items of the map stay small.
    struct Extras
    {
        std::string tooltip;
        ItemVector containerItems;
        Color color{0, 0, 0, 0};
    };

    Item() = default;
    Extras& extras();
    const ItemVector& containerItems() const;
    void readAttribute(uint8 code, const BinaryTreePtr& node);
    void writeContainerItems(const OutputBinaryTreePtr& out);

    uint16 m_clientId = 0;
    uint16 m_serverId = 0;
    uint8 m_countOrSubType = 1;
    uint8 m_rarity = 255;
    stdext::packed_attributes m_attribs;
    std::unique_ptr<Extras> m_extras;
};
