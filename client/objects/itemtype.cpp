#include <client/objects/itemtype.h>

void ItemType::unserialize(const BinaryTreePtr& node)
{
    m_null = false;
    m_category = static_cast<ItemCategory>(node->getU8());
    node->getU32(); // flags
    while(node->canRead()) {
        const uint8 code = node->getU8();
        if(code == 0 || code == 0xFF)
            break;
        const uint16 length = node->getU16();
        readAttribute(code, length, node);
    }
}

void ItemType::readAttribute(uint8 code, uint16 length, const BinaryTreePtr& node)
{
    switch(code) {
    case ItemTypeAttrServerId:
    case ItemTypeAttrClientId:
        // One uint16 whatever the length says.
        setAttribute(static_cast<ItemTypeAttr>(code), node->getU16());
        break;
    case ItemTypeAttrName:
        // A count of 0 would make the reader take a length of its own.
        setName(length ? node->getString(length) : std::string());
        break;
    case ItemTypeAttrWritable: setAttribute(ItemTypeAttrWritable, true); break;
    default: node->skip(length); break;
    }
}

std::string ItemType::getName() const
{
    return hasAttribute(ItemTypeAttrName) ? m_attribs[ItemTypeAttrName].cast<std::string>() : std::string();
}

std::string ItemType::getDesc() const
{
    return hasAttribute(ItemTypeAttrDesc) ? m_attribs[ItemTypeAttrDesc].cast<std::string>() : std::string();
}

void ItemType::setAttribute(ItemTypeAttr attr, const stdext::any& value)
{
    if(attr >= m_attribs.size())
        m_attribs.resize(attr + 1);
    m_attribs[attr] = value;
}

uint16 ItemType::getU16(ItemTypeAttr attr) const
{
    return hasAttribute(attr) ? m_attribs[attr].cast<uint16>() : 0;
}
