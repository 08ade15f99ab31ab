#pragma once

#include <string>

#include <client/objects/itemtype.h>
#include <client/objects/thingtype.h>

class TiXmlElement;

/// g_things: the appearances of the dat file in one list per category, with their lookups.
/// Every list keeps entry 0, and every id the file does not define, as the shared null
/// appearance.
class ThingTypeManager
{
public:
    void init();
    void terminate();

    bool loadDat(std::string file);
    void saveDat(const std::string& fileName);
    bool loadQzml(const std::string& file);

    bool isDatLoaded() const { return m_datLoaded; }
    uint32 getDatSignature() const { return m_datSignature; }
    uint16 getContentRevision() const { return m_contentRevision; }

    const ThingTypePtr& getNullThingType() const { return m_nullThingType; }
    const ThingTypePtr& getThingType(uint16 id, ThingCategory category) const;
    // Inline: an item looks its type up this way on every question asked of it.
    const ThingTypeList& getThingTypes(ThingCategory category) const
    {
        if(category >= ThingLastCategory)
            throwInvalidCategory(category);
        return m_thingTypes[category];
    }
    ThingTypeList findThingTypeByAttr(ThingAttr attr, ThingCategory category) const;

    // The item types (thingtypemanageritems.cpp).
    void loadQzb(const std::string& file);
    void loadXml(const std::string& file);
    void addItemType(const ItemTypePtr& itemType);
    bool isQzbLoaded() const { return m_qzbLoaded; }
    bool isXmlLoaded() const { return m_xmlLoaded; }
    uint32 getQzbMajorVersion() const { return m_qzbMajorVersion; }
    uint32 getQzbMinorVersion() const { return m_qzbMinorVersion; }
    const ItemTypePtr& getNullItemType() const { return m_nullItemType; }
    const ItemTypePtr& getItemType(uint16 serverId) const;
    // Inline: every item made asks for its server id through it.
    const ItemTypePtr& findItemTypeByClientId(uint16 clientId) const
    {
        if(clientId == 0 || clientId >= m_reverseItemTypes.size() || !m_reverseItemTypes[clientId])
            return m_nullItemType;
        return m_reverseItemTypes[clientId];
    }
    const ItemTypePtr& findItemTypeByName(const std::string& name) const;
    ItemTypeList findItemTypesByName(const std::string& name) const;
    ItemTypeList findItemTypesByString(const std::string& text) const;
    ItemTypeList findItemTypeByCategory(ItemCategory category) const;
    const ItemTypeList& getItemTypes() const { return m_itemTypes; }

private:
    void initItemTypes();
    void terminateItemTypes();
    void readQzb(const FileStreamPtr& fin);
    void readItemNodes(const BinaryTreePtr& root);
    void placeItemTypes(const ItemTypeList& itemTypes);
    uint16 placeItemServerId(uint16 serverId, uint16 previous, std::vector<bool>& placed);
    void readXmlItem(const TiXmlElement* element);
    void readXmlItemRange(int first, int last, const TiXmlElement* element);
    void readXmlItemId(uint16 serverId, const TiXmlElement* element);
    void readXmlItemAttribute(const ItemTypePtr& itemType, const TiXmlElement* attr);

    [[noreturn]] static void throwInvalidCategory(ThingCategory category);
    bool isValidDatId(uint16 id, ThingCategory category) const;
    void readDat(const FileStreamPtr& fin, const ThingTypeLayout& layout);
    // The header's counts and the records, the lists of the last load swapped into previous.
    void readAppearances(const FileStreamPtr& fin, const ThingTypeLayout& layout,
                         ThingTypeList (&previous)[ThingLastCategory]);
    // Gives every id of the lists that a failed load left empty the null appearance.
    void fillUnread();
    // The old appearance of an id, reset, when nothing but the old list holds it; else null,
    // the old one released.
    ThingTypePtr takeReusable(ThingTypePtr& old) const;
    void writeDat(const FileStreamPtr& fout, const ThingTypeLayout& layout) const;
    void readQzmlCategory(const QZMLNodePtr& node);

    ThingTypeList m_thingTypes[ThingLastCategory];
    ThingTypePtr m_nullThingType;
    bool m_datLoaded = false;
    uint32 m_datSignature = 0;
    uint16 m_contentRevision = 0;

    // By server id, and by client id.
    ItemTypeList m_itemTypes;
    ItemTypeList m_reverseItemTypes;
    ItemTypePtr m_nullItemType;
    bool m_qzbLoaded = false;
    bool m_xmlLoaded = false;
    uint32 m_qzbMajorVersion = 0;
    uint32 m_qzbMinorVersion = 0;
};

extern ThingTypeManager g_things;
