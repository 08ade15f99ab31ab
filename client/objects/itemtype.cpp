#include <client/objects/itemtype.h>

// Inlined into the node's loop: item nodes are small and many.
[[gnu::always_inline]] inline void ItemType::readAttribute(uint8 code, uint16 length, BinaryTree& node)
{
    switch(code) {
    // One uint16 whatever the length says.
    case ItemTypeAttrServerId: setServerId(node.getU16()); break;
    case ItemTypeAttrClientId: m_clientId = node.getU16(); break;
    case ItemTypeAttrName:
        // A count of 0 would make the reader take a length of its own.
        if(length)
            node.readString(m_name, length);
        else
            m_name.clear();
        break;
    case ItemTypeAttrWritable: m_writable = true; break;
    default: node.skip(length); break;
    }
}

void ItemType::unserialize(BinaryTree& node)
{
    m_null = false;
    m_category = static_cast<ItemCategory>(node.getU8());
    node.getU32(); // flags
    while(node.canRead()) {
        const uint8 code = node.getU8();
        if(code == 0 || code == 0xFF)
            break;
        const uint16 length = node.getU16();
        readAttribute(code, length, node);
    }
}
