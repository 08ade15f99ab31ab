#pragma once

#include <string>

#include <client/objects/thingtype.h>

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
    const ThingTypeList& getThingTypes(ThingCategory category) const;
    ThingTypeList findThingTypeByAttr(ThingAttr attr, ThingCategory category) const;

private:
    bool isValidDatId(uint16 id, ThingCategory category) const;
    void readDat(const FileStreamPtr& fin, const ThingTypeLayout& layout);
    void writeDat(const FileStreamPtr& fout, const ThingTypeLayout& layout) const;
    void readQzmlCategory(const QZMLNodePtr& node);

    ThingTypeList m_thingTypes[ThingLastCategory];
    ThingTypePtr m_nullThingType;
    bool m_datLoaded = false;
    uint32 m_datSignature = 0;
    uint16 m_contentRevision = 0;
};

extern ThingTypeManager g_things;
