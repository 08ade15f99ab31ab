#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <framework/core/binarytree.h>
#include <framework/lua/luaobject.h>

class ItemType;
using ItemTypePtr = stdext::shared_object_ptr<ItemType>;
using ItemTypeList = std::vector<ItemTypePtr>;

// The categories items.xml sets; every other value comes unchanged from the item-type file.
enum ItemCategory : uint8 {
    ItemCategoryInvalid = 0,
    ItemCategoryWeapon = 3,
    ItemCategoryAmmunition = 4,
    ItemCategoryArmor = 5,
    ItemCategoryCharges = 6,
    ItemCategoryTeleport = 7,
    ItemCategoryMagicField = 8,
    ItemCategoryKey = 10,
    ItemCategoryDoor = 13,
};

// The attribute codes of the item-type file, also those held in memory.
enum ItemTypeAttr : uint8 {
    ItemTypeAttrServerId = 16,
    ItemTypeAttrClientId = 17,
    ItemTypeAttrName = 18,
    ItemTypeAttrDesc = 19,
    ItemTypeAttrWritable = 29,
};

/// One server item type: its server id, the client id of its appearance, name, category and
/// whether it is writable. A type not read from a node is null.
class ItemType : public LuaObject
{
public:
    // Item types come from their own pool (ItemTypePool): loads make and free them by the
    // tens of thousands.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size);

    // Reads one item node of the item-type file; the server id is stored as the file gives it.
    void unserialize(BinaryTree& node);

    uint16 getServerId() const { return m_serverId; }
    void setServerId(uint16 serverId) { m_serverId = serverId; }
    uint16 getClientId() const { return m_clientId; }
    std::string getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    std::string getDesc() const { return m_desc; }
    void setDesc(const std::string& desc) { m_desc = desc; }
    ItemCategory getCategory() const { return m_category; }
    void setCategory(ItemCategory category) { m_category = category; }
    bool isWritable() const { return m_writable; }
    bool isNull() const { return m_null; }

private:
    void readAttribute(uint8 code, uint16 length, BinaryTree& node);

    ItemCategory m_category = ItemCategoryInvalid;
    bool m_null = true;
    // The attributes are held in the object, so that reading a type allocates nothing beside it;
    // an absent one reads as 0, the empty text or false.
    uint16 m_serverId = 0;
    uint16 m_clientId = 0;
    std::string m_name;
    std::string m_desc;
    bool m_writable = false;
};
