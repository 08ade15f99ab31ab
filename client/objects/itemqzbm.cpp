// An item's records inside map files.
#include <client/objects/item.h>

#include <client/objects/thingtypemanager.h>
#include <framework/core/logger.h>
#include <framework/stdext/format.h>

namespace {

// The kind given to each item's node, including those of items inside a container.
constexpr uint8 kItemNode = 6;

} // namespace

void Item::unserializeItem(const BinaryTreePtr& node)
{
    try {
        // Codes come without a length, so an unknown one cannot be skipped: readAttribute throws,
        // and the rest of the node stays unread.
        while(node->canRead()) {
            const uint8 code = node->getU8();
            if(code == 0)
                break;
            readAttribute(code, node);
        }
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to unserialize QZBM item: %s", e.what()));
    }
}

void Item::readAttribute(uint8 code, const BinaryTreePtr& node)
{
    // Each case fixes how many bytes are taken. A wrong width would make the following value bytes
    // be read as codes.
    switch(code) {
    case 4:
    case 5:
    case 10: m_attribs.set(code, node->getU16()); break;
    case 6:
    case 7:
    case 19:
    case 30:
    case 41: m_attribs.set(code, node->getString()); break;
    case 8: {
        const uint16 x = node->getU16();
        const uint16 y = node->getU16();
        const uint8 z = node->getU8();
        m_attribs.set(code, Position(x, y, z));
        break;
    }
    // Count and charges go into the same field, so whichever comes last in the node wins.
    case 12:
    case 15: m_countOrSubType = node->getU8(); break;
    case 22: m_countOrSubType = static_cast<uint8>(node->getU16()); break;
    case 14:
    case 17:
    case 42:
    case 43: m_attribs.set(code, node->getU8()); break;
    case 16:
    case 18:
    case 20:
    case 21:
    // This is only the number of items inside; their own nodes are not read here.
    case 23:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 128: m_attribs.set(code, node->getU32()); break;
    default: stdext::throw_exception(stdext::format("invalid item attribute %d", static_cast<int>(code)));
    }
}

void Item::serializeItem(const OutputBinaryTreePtr& out)
{
    out->startNode(kItemNode);
    out->addU16(m_serverId);
    // The charges have to follow the count. A splash of subtype 5 is written as count 1 and then
    // charges 5, and reading both into one field ends with 5; the other order would end with 1.
    out->addU8(ItemAttrCount);
    out->addU8(isStackable() ? m_countOrSubType : 1);
    out->addU8(ItemAttrCharges);
    out->addU16(m_countOrSubType);

    const Position destination = getTeleportDestination();
    if(m_attribs.has(ItemAttrTeleDestination) && destination.isValid()) {
        out->addU8(ItemAttrTeleDestination);
        out->addPos(destination.x, destination.y, destination.z);
    }
    if(m_attribs.has(ItemAttrDepotId)) {
        out->addU8(ItemAttrDepotId);
        out->addU16(m_attribs.get<uint16>(ItemAttrDepotId));
    }
    if(m_attribs.has(ItemAttrHouseDoorId)) {
        out->addU8(ItemAttrHouseDoorId);
        out->addU8(getHouseDoorId());
    }
    // An action or unique id of 0 is not written.
    for(const ItemAttr id : {ItemAttrActionId, ItemAttrUniqueId}) {
        if(const uint16 value = m_attribs.get<uint16>(id)) {
            out->addU8(id);
            out->addU16(value);
        }
    }
    const ItemTypeList& types = g_things.getItemTypes();
    // A server id past the loaded list counts as not writable, so the item's text is then left
    // out.
    const bool writable = m_serverId < types.size() && types[m_serverId]->isWritable();
    if(writable && !getText().empty()) {
        out->addU8(ItemAttrText);
        out->addString(getText());
    }
    if(!getDescription().empty()) {
        out->addU8(ItemAttrDesc);
        out->addString(getDescription());
    }
    // The items inside become child nodes, so they have to be written before this node is ended.
    writeContainerItems(out);
    out->endNode();
}

void Item::writeContainerItems(const OutputBinaryTreePtr& out)
{
    const ItemVector& items = containerItems();
    if(items.empty())
        return;
    // Emptied slots are null and get no node, so they are left out of the count: three slots with
    // one emptied write 2. The gap itself is not recorded.
    uint32 count = 0;
    for(const ItemPtr& item : items)
        count += item ? 1 : 0;
    out->addU8(ItemAttrContainerItems);
    out->addU32(count);
    // Each item writes its own contents in turn, so nested containers give nested nodes.
    for(const ItemPtr& item : items) {
        if(item)
            item->serializeItem(out);
    }
}
