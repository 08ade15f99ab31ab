// The dat record of one appearance: its attributes, frame groups and sprite ids.
#include <client/objects/thingtype.h>

#include <algorithm>
#include <array>

#include <client/objects/animator.h>
#include <framework/core/filestreamcursor.h>
#include <framework/graphics/texture.h>
#include <framework/stdext/format.h>

namespace {

constexpr uint64 kMaxSprites = 4096;
// How readAttributes takes a held code that is not one of the 16-bit value slots.
constexpr int kFlagOnly = -1;
constexpr int kPayload = -2;
// Durations of the animator block written for a phase that has none.
constexpr int kDefaultPhaseDuration = 500;

uint8 geometryByte(int value)
{
    return static_cast<uint8>(std::clamp(value, 0, 255));
}

} // namespace

void ThingType::unserialize(uint16 clientId, ThingCategory category, const FileStreamPtr& fin,
                            const ThingTypeLayout& layout)
{
    // One cursor for the whole record, so that its position stays in registers throughout.
    FileStreamCursor cursor(*fin);
    unserialize(clientId, category, cursor, layout);
}

void ThingType::unserialize(uint16 clientId, ThingCategory category, FileStreamCursor& cursor,
                            const ThingTypeLayout& layout)
{
    m_null = false;
    m_id = clientId;
    m_category = category;
    readAttributes(cursor, layout);

    // The groups' ids follow one another in one list: an item's few fit the object itself.
    m_spritesIndex.clear();
    m_animationPhases = 0;
    const bool countedGroups = category == ThingCategoryCreature && layout.creatureFrameGroups;
    m_frameGroupCount = countedGroups ? cursor.getU8() : 1;
    for(int i = 0; i < m_frameGroupCount; ++i) {
        if(countedGroups)
            cursor.getU8(); // the group's type is not kept
        readFrameGroup(cursor, layout);
    }
    // Texture slots and frame lists are made by the first texture (createTextureLists).
}

void ThingType::readAttributePayload(uint8 held, FileStreamCursor& fin, const ThingTypeLayout& layout)
{
    const auto attr = static_cast<ThingAttr>(held);
    switch(attr) {
    case ThingAttrLight: {
        Light light;
        light.intensity = static_cast<uint8>(fin.getU16());
        light.color = static_cast<uint8>(fin.getU16());
        m_light = light;
        setFlag(attr);
        break;
    }
    case ThingAttrDisplacement:
        if(layout.hasDisplacementPoint()) {
            m_displacement.x = fin.getU16();
            m_displacement.y = fin.getU16();
        } else
            m_displacement = Point(8, 8);
        setFlag(attr);
        break;
    case ThingAttrElevation:
        m_elevation = fin.getU16();
        setFlag(attr);
        break;
    case ThingAttrMarket: {
        MarketData market;
        market.category = fin.getU16();
        market.tradeAs = fin.getU16();
        market.showAs = fin.getU16();
        market.name = fin.getString();
        market.restrictVocation = fin.getU16();
        market.requiredLevel = fin.getU16();
        m_market = std::make_unique<MarketData>(std::move(market));
        setFlag(attr);
        break;
    }
    default: setFlag(attr); break;
    }
}

inline void ThingType::readAttributes(FileStreamCursor& fin, const ThingTypeLayout& layout)
{
    // What each held code carries, looked up once per attribute: most are a flag or one 16-bit
    // value, read here; the few with payloads of their own are read apart.
    static constexpr std::array<int8, 256> kinds = [] {
        std::array<int8, 256> table{};
        for(int held = 0; held < 256; ++held) {
            const auto attr = static_cast<ThingAttr>(held);
            const bool payload = attr == ThingAttrLight || attr == ThingAttrDisplacement ||
                                 attr == ThingAttrElevation || attr == ThingAttrMarket;
            table[held] = static_cast<int8>(payload ? kPayload : u16Slot(attr) >= 0 ? u16Slot(attr) : kFlagOnly);
        }
        return table;
    }();
    // A copy the compiler can keep in registers: the layout is asked for every code.
    const ThingTypeLayout codes = layout;
    uint8 code = 0;
    for(int count = 0; count < ThingLastAttr; ++count) {
        code = fin.getU8();
        if(code == ThingLastAttr)
            return;
        const uint8 held = codes.heldCode(code);
        const int kind = kinds[held];
        if(kind >= 0) {
            m_u16Values[kind] = fin.getU16();
            setFlag(static_cast<ThingAttr>(held));
        } else if(kind == kFlagOnly)
            setFlag(static_cast<ThingAttr>(held));
        else
            readAttributePayload(held, fin, layout);
    }
    const int lastAttr = codes.isChargeableCode(code) ? code : codes.heldCode(code);
    stdext::throw_exception(stdext::format("corrupt data (id: %d, category: %d, count: %d, lastAttr: %d)", m_id,
                                           static_cast<int>(m_category), static_cast<int>(ThingLastAttr), lastAttr));
}

inline void ThingType::readFrameGroup(FileStreamCursor& fin, const ThingTypeLayout& layout)
{
    uint64 perPhase = 0;
    const int phases = readFrameGeometry(fin, layout, perPhase);
    if(phases > 1 && layout.animatorBlocks) {
        m_animator = AnimatorPtr(new Animator);
        m_animator->unserialize(phases, fin);
    }
    readSpriteIds(fin, layout, perPhase * static_cast<uint64>(phases));
}

inline int ThingType::readFrameGeometry(FileStreamCursor& fin, const ThingTypeLayout& layout, uint64& perPhase)
{
    const int width = fin.getU8();
    const int height = fin.getU8();
    const bool large = width > 1 || height > 1;
    // The bytes after the size are taken at once where they lie whole in the buffer; else one
    // by one, so that a record the file ends inside fails as the stream does.
    const uint8* bytes = fin.take((large ? 1 : 0) + (layout.hasPatternZ() ? 5 : 4));
    const auto next = [&fin, &bytes]() -> int { return bytes ? *bytes++ : fin.getU8(); };
    m_size = Size(width, height);
    if(large) {
        m_realSize = next();
        m_exactSize = std::min(m_realSize, std::max(width, height) * 32);
    } else
        m_exactSize = 32;
    const int layers = next();
    const int patternX = next();
    const int patternY = next();
    const int patternZ = layout.hasPatternZ() ? next() : 1;
    const int phases = next();
    m_layers = layers;
    m_numPatternX = patternX;
    m_numPatternY = patternY;
    m_numPatternZ = patternZ;
    m_animationPhases += phases;
    perPhase = static_cast<uint64>(width) * height * layers * patternX * patternY * patternZ;
    return phases;
}

[[gnu::always_inline]] inline void ThingType::readSpriteIds(FileStreamCursor& fin, const ThingTypeLayout& layout,
                                                            uint64 count)
{
    const size_t first = m_spritesIndex.size();
    if(first + count > kMaxSprites)
        stdext::throw_exception("a thing type has more than 4096 sprites");
    m_spritesIndex.resize(first + count, boost::container::default_init);
    int* ids = m_spritesIndex.data() + first;
    // Ids that lie whole in the buffer are taken with one bounds check; a list the file ends
    // inside is read id by id, so that it fails as the stream does.
    const std::size_t idSize = layout.wideSpriteIds ? 4 : 2;
    if(const uint8* bytes = fin.take(count * idSize)) {
        if(layout.wideSpriteIds) {
            for(uint64 i = 0; i < count; ++i)
                ids[i] = static_cast<int>(FileStreamCursor::u32At(bytes + 4 * i));
        } else {
            for(uint64 i = 0; i < count; ++i)
                ids[i] = FileStreamCursor::u16At(bytes + 2 * i);
        }
    } else if(layout.wideSpriteIds) {
        for(uint64 i = 0; i < count; ++i)
            ids[i] = static_cast<int>(fin.getU32());
    } else {
        for(uint64 i = 0; i < count; ++i)
            ids[i] = fin.getU16();
    }
}

void ThingType::serialize(const FileStreamPtr& fout, const ThingTypeLayout& layout) const
{
    for(int held = 0; held < ThingLastAttr; ++held) {
        if(!hasAttribute(static_cast<ThingAttr>(held)))
            continue;
        // A code that this version's files cannot name is left out rather than written as
        // another attribute.
        const int code = layout.fileCode(static_cast<uint8>(held));
        if(code < 0)
            continue;
        fout->addU8(static_cast<uint8>(code));
        writeAttribute(static_cast<uint8>(held), fout, layout);
    }
    fout->addU8(ThingLastAttr);

    // The groups of a creature are held as one: the last group's geometry, all phases and all
    // sprite ids, so they are written back as a single group.
    if(m_category == ThingCategoryCreature && layout.creatureFrameGroups) {
        if(m_frameGroupCount == 0) {
            fout->addU8(0);
            return;
        }
        fout->addU8(1);
        fout->addU8(0);
    }
    writeFrameGroup(fout, layout);
}

void ThingType::writeAttribute(uint8 held, const FileStreamPtr& fout, const ThingTypeLayout& layout) const
{
    const auto attr = static_cast<ThingAttr>(held);
    switch(attr) {
    case ThingAttrGround:
    case ThingAttrWritable:
    case ThingAttrWritableOnce:
    case ThingAttrMinimapColor:
    case ThingAttrLensHelp:
    case ThingAttrCloth:
    case ThingAttrUsable: fout->addU16(getU16(attr)); break;
    case ThingAttrLight: {
        const Light light = getLight();
        fout->addU16(light.intensity);
        fout->addU16(light.color);
        break;
    }
    case ThingAttrDisplacement:
        if(layout.hasDisplacementPoint()) {
            fout->addU16(static_cast<uint16>(m_displacement.x));
            fout->addU16(static_cast<uint16>(m_displacement.y));
        }
        break;
    case ThingAttrElevation: fout->addU16(static_cast<uint16>(m_elevation)); break;
    case ThingAttrMarket: {
        const MarketData market = getMarketData();
        fout->addU16(static_cast<uint16>(market.category));
        fout->addU16(market.tradeAs);
        fout->addU16(market.showAs);
        fout->addString(market.name);
        fout->addU16(market.restrictVocation);
        fout->addU16(market.requiredLevel);
        break;
    }
    default: break;
    }
}

void ThingType::writeFrameGroup(const FileStreamPtr& fout, const ThingTypeLayout& layout) const
{
    const uint8 width = geometryByte(m_size.width());
    const uint8 height = geometryByte(m_size.height());
    const uint8 layers = geometryByte(m_layers);
    const uint8 patternX = geometryByte(m_numPatternX);
    const uint8 patternY = geometryByte(m_numPatternY);
    const uint8 patternZ = layout.hasPatternZ() ? geometryByte(m_numPatternZ) : 1;
    const uint64 perPhase = static_cast<uint64>(width) * height * layers * patternX * patternY * patternZ;
    // Phases summed over several groups may not fit one group: the file must stay readable.
    uint64 phases = std::min<uint64>(geometryByte(m_animationPhases), 255);
    if(perPhase > 0)
        phases = std::min(phases, kMaxSprites / perPhase);

    fout->addU8(width);
    fout->addU8(height);
    if(width > 1 || height > 1)
        fout->addU8(geometryByte(m_realSize));
    fout->addU8(layers);
    fout->addU8(patternX);
    fout->addU8(patternY);
    if(layout.hasPatternZ())
        fout->addU8(patternZ);
    fout->addU8(static_cast<uint8>(phases));
    if(phases > 1 && layout.animatorBlocks)
        writeAnimatorBlock(fout, static_cast<int>(phases));

    const uint64 sprites = perPhase * phases;
    for(uint64 i = 0; i < sprites; ++i) {
        const int id = getSpriteId(static_cast<int>(i));
        if(layout.wideSpriteIds)
            fout->addU32(static_cast<uint32>(id));
        else
            fout->addU16(static_cast<uint16>(id));
    }
}

void ThingType::writeAnimatorBlock(const FileStreamPtr& fout, int phases) const
{
    // Without an animator the phases get a synchronised block of fixed durations; an animator's
    // durations are fitted to the phases held, which frame groups may have summed.
    std::vector<std::pair<int, int>> durations;
    if(m_animator)
        durations.assign(m_animator->getPhaseDurations().begin(), m_animator->getPhaseDurations().end());
    durations.resize(phases, {kDefaultPhaseDuration, kDefaultPhaseDuration});

    fout->addU8(m_animator && m_animator->isAsync() ? 0 : 1);
    fout->add32(m_animator ? m_animator->getLoopCount() : 0);
    fout->add8(static_cast<int8>(m_animator ? m_animator->getStartPhaseSetting() : 0));
    for(const auto& [minimum, maximum] : durations) {
        fout->addU32(static_cast<uint32>(minimum));
        fout->addU32(static_cast<uint32>(maximum));
    }
}
