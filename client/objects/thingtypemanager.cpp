#include <client/objects/thingtypemanager.h>

#include <client/objects/thingtypelayout.h>
#include <framework/core/filestreamcursor.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/lua/luainterface.h>
#include <framework/qzml/qzml.h>
#include <framework/stdext/format.h>

ThingTypeManager g_things ZX_SINGLETON_ORDER(Things);
static SingletonMark s_thingsMark ZX_SINGLETON_ORDER(Things)("g_things");

namespace {

// Item ids below 100 are never defined by the file.
uint16 firstId(int category)
{
    return category == ThingCategoryItem ? 100 : 1;
}

ThingCategory categoryOfTag(const QZMLNodePtr& node)
{
    static const char* const tags[] = {"items", "creatures", "effects", "missiles"};
    for(int category = 0; category < ThingLastCategory; ++category) {
        if(node->tag() == tags[category])
            return static_cast<ThingCategory>(category);
    }
    throw QZMLException(node, "not a valid thing category");
}

// The old appearances lie scattered over far more memory than the caches hold, and each is
// released just before its successor is built in the same slot: fetching one a few ids ahead
// lets those misses overlap instead of stalling every record on its own.
constexpr size_t kPrefetchAhead = 48;

void prefetchObject(const ThingType* type)
{
    const auto* bytes = reinterpret_cast<const char*>(type);
    for(size_t offset = 0; offset < sizeof(ThingType); offset += 64)
        __builtin_prefetch(bytes + offset, 1);
}

// Releasing an old appearance releases its animator too, which lies elsewhere: it is fetched
// half as far ahead, once the appearance that points to it has arrived.
void prefetchAnimator(const ThingType* type)
{
    if(const Animator* animator = type->getAnimator().get())
        __builtin_prefetch(animator, 1);
}

} // namespace

void ThingTypeManager::init()
{
    m_nullThingType = ThingTypePtr(new ThingType);
    m_datLoaded = false;
    m_datSignature = 0;
    m_contentRevision = 0;
    for(ThingTypeList& list : m_thingTypes)
        list.assign(1, m_nullThingType);
    initItemTypes();
}

void ThingTypeManager::terminate()
{
    for(ThingTypeList& list : m_thingTypes)
        list.clear();
    m_nullThingType = nullptr;
    terminateItemTypes();
}

bool ThingTypeManager::loadDat(std::string file)
{
    m_datLoaded = false;
    m_datSignature = 0;
    m_contentRevision = 0;
    try {
        file = g_resources.guessFilePath(file, "dat");
        const FileStreamPtr fin = g_resources.openFile(file);
        fin->readAllToMemory();
        readDat(fin, ThingTypeLayout::current());
        m_datLoaded = true;
        g_lua.callGlobalField("g_things", "onLoadDat", file);
        return true;
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to read dat '%s': %s'", file, e.what()));
        return false;
    }
}

inline ThingTypePtr ThingTypeManager::takeReusable(ThingTypePtr& old) const
{
    ThingTypePtr type = std::move(old);
    // Held elsewhere (by a thing, a script or its own fields), it keeps what it has.
    if(!type || type == m_nullThingType || type->getUseCount() != 1 || type->hasFieldsTable())
        return nullptr;
    type->reset();
    return type;
}

void ThingTypeManager::readDat(const FileStreamPtr& fin, const ThingTypeLayout& layout)
{
    m_datSignature = fin->getU32();
    m_contentRevision = static_cast<uint16>(m_datSignature);
    // The appearances of the last load are taken one by one, each just before the one of its
    // id is read: one that nothing else holds is read into again, and any other is released
    // so that the new object takes the memory it left, still in the cache. Those not reached
    // (after an error) go when this list goes.
    ThingTypeList previous[ThingLastCategory];
    try {
        readAppearances(fin, layout, previous);
    } catch(...) {
        fillUnread();
        throw;
    }
}

void ThingTypeManager::readAppearances(const FileStreamPtr& fin, const ThingTypeLayout& layout,
                                       ThingTypeList (&previous)[ThingLastCategory])
{
    for(int category = 0; category < ThingLastCategory; ++category) {
        const uint16 count = fin->getU16();
        previous[category].swap(m_thingTypes[category]);
        // Empty until its record is read: a load reaches every id it does not leave to the null
        // appearance here, and one that fails leaves those it did not reach to fillUnread.
        ThingTypeList& list = m_thingTypes[category];
        list.assign(count + 1, nullptr);
        for(size_t id = 0; id < firstId(category) && id < list.size(); ++id)
            list[id] = m_nullThingType;
    }

    // One cursor for every record: its position is handed back to the stream when it goes.
    FileStreamCursor cursor(*fin);
    for(int category = 0; category < ThingLastCategory; ++category) {
        ThingTypeList& list = m_thingTypes[category];
        ThingTypeList& old = previous[category];
        for(size_t id = firstId(category); id < list.size(); ++id) {
            if(id + kPrefetchAhead < old.size())
                prefetchObject(old[id + kPrefetchAhead].get());
            if(id + kPrefetchAhead / 2 < old.size())
                prefetchAnimator(old[id + kPrefetchAhead / 2].get());
            ThingTypePtr type = id < old.size() ? takeReusable(old[id]) : nullptr;
            if(!type)
                type = ThingTypePtr(new ThingType);
            type->unserialize(static_cast<uint16>(id), static_cast<ThingCategory>(category), cursor, layout);
            list[id] = std::move(type);
        }
    }
}

void ThingTypeManager::fillUnread()
{
    for(ThingTypeList& list : m_thingTypes) {
        for(ThingTypePtr& type : list) {
            if(!type)
                type = m_nullThingType;
        }
    }
}


void ThingTypeManager::saveDat(const std::string& fileName)
{
    if(!m_datLoaded)
        stdext::throw_exception("failed to save, dat is not loaded");
    try {
        // The whole file is made in memory first, so nothing is written when a record fails.
        const FileStreamPtr buffer(new FileStream(fileName, nullptr, true));
        buffer->readAllToMemory();
        writeDat(buffer, ThingTypeLayout::current());
        const uint32 size = buffer->tell();
        std::string bytes(size, '\0');
        buffer->seek(0);
        buffer->read(bytes.data(), 1, size);

        const FileStreamPtr fout = g_resources.createFile(fileName);
        fout->write(bytes.data(), size);
        fout->flush();
        fout->close();
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to save '%s': %s", fileName, e.what()));
    }
}

void ThingTypeManager::writeDat(const FileStreamPtr& fout, const ThingTypeLayout& layout) const
{
    fout->addU32(m_datSignature);
    for(const ThingTypeList& list : m_thingTypes)
        fout->addU16(static_cast<uint16>(list.size() - 1));
    for(int category = 0; category < ThingLastCategory; ++category) {
        const ThingTypeList& list = m_thingTypes[category];
        for(size_t id = firstId(category); id < list.size(); ++id)
            list[id]->serialize(fout, layout);
    }
}

bool ThingTypeManager::loadQzml(const std::string& file)
{
    try {
        const QZMLDocumentPtr doc = QZMLDocument::parse(g_resources.guessFilePath(file, "qzml"));
        for(const QZMLNodePtr& node : doc->children())
            readQzmlCategory(node);
        return true;
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to read dat qzml '%s': %s'", file, e.what()));
        return false;
    }
}

void ThingTypeManager::readQzmlCategory(const QZMLNodePtr& node)
{
    const ThingCategory category = categoryOfTag(node);
    for(const QZMLNodePtr& entry : node->children()) {
        const auto id = stdext::string_cast<uint16>(entry->tag());
        const ThingTypePtr& type = getThingType(id, category);
        if(!type)
            throw QZMLException(entry, "thing not found");
        // The shared null appearance answers every failed lookup: it must take no settings.
        if(type == m_nullThingType) {
            g_logger.warning(stdext::format("no appearance %d in category %d, its adjustments are skipped", id,
                                            static_cast<int>(category)));
            continue;
        }
        type->unserializeQzml(entry);
    }
}

const ThingTypePtr& ThingTypeManager::getThingType(uint16 id, ThingCategory category) const
{
    if(!isValidDatId(id, category)) {
        g_logger.error(
            stdext::format("invalid thing type client id %d in category %d", id, static_cast<int>(category)));
        return m_nullThingType;
    }
    return m_thingTypes[category][id];
}

void ThingTypeManager::throwInvalidCategory(ThingCategory category)
{
    stdext::throw_exception(stdext::format("invalid thing type category %d", static_cast<int>(category)));
}

ThingTypeList ThingTypeManager::findThingTypeByAttr(ThingAttr attr, ThingCategory category) const
{
    ThingTypeList found;
    if(category >= ThingLastCategory)
        return found;
    for(const ThingTypePtr& type : m_thingTypes[category]) {
        if(type->hasAttribute(attr))
            found.push_back(type);
    }
    return found;
}

bool ThingTypeManager::isValidDatId(uint16 id, ThingCategory category) const
{
    return category < ThingLastCategory && id < m_thingTypes[category].size();
}
