// The item half of g_things: the item-type file, items.xml and the item-type lookups.
#include <client/objects/thingtypemanager.h>

#include <tinyxml.h>

#include <client/game/game.h>
#include <client/map/xmlhelper.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/stdext/cast.h>
#include <framework/stdext/format.h>

namespace {

constexpr uint16 kVersionBlockSize = 140;
// Server ids before the first node: no placeholders before it.
constexpr uint16 kNoPreviousId = 99;
constexpr size_t kServerIdCount = 0x10000;

// The server ids that stand for low ids: 30001..30099 from client version 960, else
// 20001..20099. 0 when the id lies outside the range.
uint16 specialIdOffset(int serverId)
{
    const int offset = g_game.getClientVersion() >= 960 ? 30000 : 20000;
    return serverId > offset && serverId < offset + 100 ? static_cast<uint16>(offset) : 0;
}

// Server ids of items.xml joined by a separator; an absent attribute is an empty list. A piece
// that is no number throws, which ends the load.
std::vector<int> readIds(const char* text, const char* separator)
{
    std::vector<int> ids;
    if(!text)
        return ids;
    for(const int id : stdext::split_cast<int>(text, separator)) {
        if(id < 0 || id > 0xFFFF)
            stdext::throw_exception(stdext::format("invalid server id %d", id));
        ids.push_back(id);
    }
    return ids;
}

std::string lowerText(const char* text)
{
    std::string lowered = text ? text : "";
    stdext::tolower(lowered);
    return lowered;
}

// Item types lie scattered over more memory than the caches hold: walks over long lists of them
// fetch each a few entries ahead, so that the misses overlap instead of stalling one by one.
constexpr size_t kPrefetchAhead = 48;

void prefetchObject(const ItemType* itemType)
{
    __builtin_prefetch(itemType, 1);
}

// Before placing the new type at index `at`: the new type two strides ahead, whose ids are read,
// and the held type its server id will replace one stride ahead.
void prefetchPlacement(const ItemTypeList& incoming, size_t at, const ItemTypeList& held)
{
    if(at + 2 * kPrefetchAhead < incoming.size())
        prefetchObject(incoming[at + 2 * kPrefetchAhead].get());
    if(at + kPrefetchAhead < incoming.size()) {
        const uint16 serverId = incoming[at + kPrefetchAhead]->getServerId();
        if(serverId < held.size())
            prefetchObject(held[serverId].get());
    }
}

} // namespace

void ThingTypeManager::initItemTypes()
{
    m_nullItemType = ItemTypePtr(new ItemType);
    m_itemTypes.assign(1, m_nullItemType);
    m_reverseItemTypes.assign(1, m_nullItemType);
    m_qzbLoaded = false;
    m_xmlLoaded = false;
    m_qzbMajorVersion = 0;
    m_qzbMinorVersion = 0;
}

void ThingTypeManager::terminateItemTypes()
{
    m_itemTypes.clear();
    m_reverseItemTypes.clear();
    m_nullItemType = nullptr;
}

void ThingTypeManager::loadQzb(const std::string& file)
{
    try {
        const FileStreamPtr fin = g_resources.openFile(file);
        fin->readAllToMemory();
        readQzb(fin);
        m_qzbLoaded = true;
        g_lua.callGlobalField("g_things", "onLoadQzb", file);
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to load '%s' (QZB file): %s", file, e.what()));
    }
}

void ThingTypeManager::readQzb(const FileStreamPtr& fin)
{
    if(fin->getU32() != 0)
        stdext::throw_exception("invalid qzb file");
    const BinaryTreePtr root = fin->getBinaryTree();
    // Every item node is read: the file is scanned once for the root and them together.
    root->loadWithChildren();
    root->skip(1); // node kind
    if(root->getU32() != 0)
        stdext::throw_exception("invalid qzb file");
    // The versions change with the lists: a file that fails in its nodes leaves both as they were.
    uint32 majorVersion = m_qzbMajorVersion;
    uint32 minorVersion = m_qzbMinorVersion;
    if(root->getU8() == 1) {
        if(root->getU16() != kVersionBlockSize)
            stdext::throw_exception("invalid qzb root attr version size");
        majorVersion = root->getU32();
        minorVersion = root->getU32();
        root->skip(4);   // build number
        root->skip(128); // description
    }
    readItemNodes(root);
    m_qzbMajorVersion = majorVersion;
    m_qzbMinorVersion = minorVersion;
}

void ThingTypeManager::readItemNodes(const BinaryTreePtr& root)
{
    // Every node is read before the lists change, so that a node that fails to read leaves
    // them as they were before the file.
    ItemTypeList itemTypes;
    itemTypes.reserve(root->getChildCount());
    root->forEachChild([&itemTypes](BinaryTree& node) {
        const ItemTypePtr itemType(new ItemType);
        itemType->unserialize(node);
        itemTypes.push_back(itemType);
    });
    placeItemTypes(itemTypes);
}

void ThingTypeManager::placeItemTypes(const ItemTypeList& itemTypes)
{
    // The client-id list is made anew, its entries empty until a type takes them. Each entry
    // of the old one is released as its new type arrives: mostly the type the server-id entry
    // has just released, still in the cache. Those no type reaches go after the loop.
    ItemTypeList oldReverse;
    oldReverse.swap(m_reverseItemTypes);
    m_reverseItemTypes.assign(itemTypes.size() + 1, nullptr);
    m_itemTypes.resize(itemTypes.size() + 1, m_nullItemType);

    // The ids this file has filled, with its own types or placeholders: a placeholder takes
    // the place of a type from an earlier file, never of one this file put there.
    std::vector<bool> placed(kServerIdCount, false);
    uint16 previous = kNoPreviousId;
    for(const ItemTypePtr& itemType : itemTypes) {
        prefetchPlacement(itemTypes, static_cast<size_t>(&itemType - itemTypes.data()), m_itemTypes);
        // Id 0 is the list's null entry: a node without a server id has no place in that list
        // and leaves the placeholder rule alone.
        if(itemType->getServerId() != 0) {
            previous = placeItemServerId(itemType->getServerId(), previous, placed);
            itemType->setServerId(previous);
            addItemType(itemType);
            placed[previous] = true;
        }

        const uint16 clientId = itemType->getClientId();
        if(clientId >= m_reverseItemTypes.size())
            m_reverseItemTypes.resize(clientId + 1);
        m_reverseItemTypes[clientId] = itemType;
        if(clientId < oldReverse.size())
            oldReverse[clientId] = nullptr;
    }
}

uint16 ThingTypeManager::placeItemServerId(uint16 serverId, uint16 previous, std::vector<bool>& placed)
{
    if(const uint16 offset = specialIdOffset(serverId))
        return serverId - offset;
    // Only the ids a rising file skips get placeholders: a falling id makes none.
    if(previous > kNoPreviousId && serverId > previous + 1) {
        for(int id = previous + 1; id < serverId; ++id) {
            if(placed[id])
                continue;
            const ItemTypePtr placeholder(new ItemType);
            placeholder->setServerId(static_cast<uint16>(id));
            addItemType(placeholder);
            placed[id] = true;
        }
    }
    return serverId;
}

void ThingTypeManager::addItemType(const ItemTypePtr& itemType)
{
    const uint16 id = itemType->getServerId();
    if(id >= m_itemTypes.size())
        m_itemTypes.resize(id + 1, m_nullItemType);
    m_itemTypes[id] = itemType;
}

void ThingTypeManager::loadXml(const std::string& file)
{
    try {
        if(!m_qzbLoaded)
            stdext::throw_exception("QZB must be loaded before XML");
        TiXmlDocument doc;
        std::string error;
        if(!xml::parse(doc, g_resources.readFileContents(file), error))
            stdext::throw_exception(stdext::format("failed to parse '%s': '%s'", file, error));
        const TiXmlElement* root = doc.FirstChildElement();
        if(!root || root->ValueStr() != "items")
            stdext::throw_exception("invalid root tag name");
        for(const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
            if(element->ValueStr() == "item")
                readXmlItem(element);
        }
        m_xmlLoaded = true;
        g_logger.debug("items.xml read successfully.");
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to load '%s' (XML file): %s", file, e.what()));
    }
}

void ThingTypeManager::readXmlItem(const TiXmlElement* element)
{
    int id = 0;
    if(element->QueryIntAttribute("id", &id) == TIXML_SUCCESS && id > 0 && id <= 0xFFFF) {
        for(const std::string& piece : stdext::split(element->Attribute("id"), ";")) {
            const std::vector<int> bounds = readIds(piece.c_str(), "-");
            if(bounds.size() == 1)
                readXmlItemRange(bounds[0], bounds[0], element);
            else if(bounds.size() == 2)
                readXmlItemRange(bounds[0], bounds[1], element);
        }
        return;
    }
    const std::vector<int> from = readIds(element->Attribute("fromid"), ";");
    const std::vector<int> to = readIds(element->Attribute("toid"), ";");
    if(from.empty() || from[0] == 0 || from.size() != to.size())
        return;
    for(size_t i = 0; i < from.size(); ++i)
        readXmlItemRange(from[i], to[i], element);
}

void ThingTypeManager::readXmlItemRange(int first, int last, const TiXmlElement* element)
{
    for(int serverId = first; serverId <= last; ++serverId)
        readXmlItemId(static_cast<uint16>(serverId), element);
}

void ThingTypeManager::readXmlItemId(uint16 serverId, const TiXmlElement* element)
{
    ItemTypePtr itemType;
    if(const uint16 offset = specialIdOffset(serverId)) {
        itemType = ItemTypePtr(new ItemType);
        itemType->setServerId(serverId - offset);
        addItemType(itemType);
    } else {
        itemType = getItemType(serverId);
        // The shared null item type answers every failed lookup: it must take nothing.
        if(itemType == m_nullItemType)
            return;
    }
    const char* name = element->Attribute("name");
    itemType->setName(name ? name : "");
    for(const TiXmlElement* attr = element->FirstChildElement(); attr; attr = attr->NextSiblingElement())
        readXmlItemAttribute(itemType, attr);
}

void ThingTypeManager::readXmlItemAttribute(const ItemTypePtr& itemType, const TiXmlElement* attr)
{
    const std::string key = lowerText(attr->Attribute("key"));
    if(key == "type") {
        const std::string value = lowerText(attr->Attribute("value"));
        if(value == "key")
            itemType->setCategory(ItemCategoryKey);
        else if(value == "magicfield")
            itemType->setCategory(ItemCategoryMagicField);
        else if(value == "teleport")
            itemType->setCategory(ItemCategoryTeleport);
        else if(value == "door")
            itemType->setCategory(ItemCategoryDoor);
    } else if(key == "armor")
        itemType->setCategory(ItemCategoryArmor);
    else if(key == "charges")
        itemType->setCategory(ItemCategoryCharges);
    else if(key == "ammotype")
        itemType->setCategory(ItemCategoryAmmunition);
    else if(key == "weapontype")
        itemType->setCategory(ItemCategoryWeapon);
    else if(key == "description") {
        const char* value = attr->Attribute("value");
        itemType->setDesc(value ? value : "");
    }
}

const ItemTypePtr& ThingTypeManager::getItemType(uint16 serverId) const
{
    if(serverId >= m_itemTypes.size() || m_itemTypes[serverId] == m_nullItemType) {
        g_logger.error(stdext::format("invalid thing type, server id: %d", serverId));
        return m_nullItemType;
    }
    return m_itemTypes[serverId];
}

const ItemTypePtr& ThingTypeManager::findItemTypeByName(const std::string& name) const
{
    for(const ItemTypePtr& itemType : m_itemTypes) {
        if(itemType->getName() == name)
            return itemType;
    }
    return m_nullItemType;
}

ItemTypeList ThingTypeManager::findItemTypesByName(const std::string& name) const
{
    ItemTypeList found;
    for(const ItemTypePtr& itemType : m_itemTypes) {
        if(itemType->getName() == name)
            found.push_back(itemType);
    }
    return found;
}

ItemTypeList ThingTypeManager::findItemTypesByString(const std::string& text) const
{
    ItemTypeList found;
    for(const ItemTypePtr& itemType : m_itemTypes) {
        if(itemType->getName().find(text) != std::string::npos)
            found.push_back(itemType);
    }
    return found;
}

ItemTypeList ThingTypeManager::findItemTypeByCategory(ItemCategory category) const
{
    ItemTypeList found;
    for(const ItemTypePtr& itemType : m_itemTypes) {
        if(itemType->getCategory() == category)
            found.push_back(itemType);
    }
    return found;
}
