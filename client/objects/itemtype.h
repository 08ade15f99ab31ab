#pragma once

#include <string>
#include <vector>

#include <framework/core/binarytree.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/any.h>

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
    // Reads one item node of the item-type file; the server id is stored as the file gives it.
    void unserialize(const BinaryTreePtr& node);

    uint16 getServerId() const { return getU16(ItemTypeAttrServerId); }
    void setServerId(uint16 serverId) { setAttribute(ItemTypeAttrServerId, serverId); }
    uint16 getClientId() const { return getU16(ItemTypeAttrClientId); }
    std::string getName() const;
    void setName(const std::string& name) { setAttribute(ItemTypeAttrName, name); }
    std::string getDesc() const;
    void setDesc(const std::string& desc) { setAttribute(ItemTypeAttrDesc, desc); }
    ItemCategory getCategory() const { return m_category; }
    void setCategory(ItemCategory category) { m_category = category; }
    bool isWritable() const { return hasAttribute(ItemTypeAttrWritable); }
    bool isNull() const { return m_null; }

private:
    bool hasAttribute(ItemTypeAttr attr) const { return attr < m_attribs.size() && !m_attribs[attr].empty(); }
    void setAttribute(ItemTypeAttr attr, const stdext::any& value);
    uint16 getU16(ItemTypeAttr attr) const;
    void readAttribute(uint8 code, uint16 length, const BinaryTreePtr& node);

    ItemCategory m_category = ItemCategoryInvalid;
    bool m_null = true;
    std::vector<stdext::any> m_attribs;
};
