/*
 * Turns a description of appearances into the bytes of a dat file. The Appearance methods append
 * attribute bytes in the order they are called, and build then writes a header and one record per
 * id through writeAppearance and writeGroup. Records carry neither id nor length, so a reader
 * knows them by position alone, and one field too many or too few shifts everything after it. The
 * Layout decides which optional fields are written, so it has to match the version the file is
 * meant for.
 */
#include <tools/dat/datgenerator.h>

namespace datgen {

namespace {

// Numbers go out low byte first, each width built on the one below: 0x12345678 becomes 78 56 34
// 12.
class Bytes
{
public:
    void u8(uint8_t v) { m_data.push_back(static_cast<char>(v)); }
    void u16(uint16_t v)
    {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void raw(const std::vector<uint8_t>& bytes)
    {
        for(uint8_t b : bytes)
            u8(b);
    }
    const std::string& data() const { return m_data; }

private:
    std::string m_data;
};

void append16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

void writeGroup(Bytes& out, const FrameGroup& g, const Layout& layout)
{
    out.u8(g.width);
    out.u8(g.height);
    if(g.width > 1 || g.height > 1)
        out.u8(g.realSize);
    out.u8(g.layers);
    out.u8(g.patternX);
    out.u8(g.patternY);
    if(layout.clientVersion >= 755)
        out.u8(g.patternZ);
    out.u8(g.phases);
    if(g.phases > 1 && layout.animatorBlocks) {
        out.u8(g.animator.synchronised);
        out.u32(static_cast<uint32_t>(g.animator.loopCount));
        out.u8(static_cast<uint8_t>(g.animator.startPhase));
        // The loop follows the phase count already written, not the pairs given, so that the two
        // agree. Three phases with the single pair (100, 200) give that pair and then (100, 100)
        // twice.
        for(int p = 0; p < g.phases; ++p) {
            const auto pair = p < static_cast<int>(g.animator.durations.size()) ? g.animator.durations[p]
                                                                                : std::make_pair(100u, 100u);
            out.u32(pair.first);
            out.u32(pair.second);
        }
    }
    const uint64_t count = g.spriteCount(layout);
    // Ids beyond the count are not written, and missing ones are filled in by index: with sprites
    // {7}, firstSprite 1 and a count of 3, the ids are 7, 2, 3.
    for(uint64_t i = 0; i < count; ++i) {
        const uint32_t id = i < g.sprites.size() ? g.sprites[i] : g.firstSprite + static_cast<uint32_t>(i);
        if(layout.wideSpriteIds)
            out.u32(id);
        else
            out.u16(static_cast<uint16_t>(id));
    }
}

void writeAppearance(Bytes& out, const Appearance& a, int category, const Layout& layout)
{
    out.raw(a.attributes);
    // Without the end mark the record stops here and its frame groups are left out too.
    if(!a.endMark)
        return;
    out.u8(255);
    // Only this case writes a group count and types. Otherwise just the first group is written, so
    // groups must not be empty.
    if(category == 1 && layout.creatureFrameGroups) {
        out.u8(static_cast<uint8_t>(a.groups.size()));
        for(const FrameGroup& g : a.groups) {
            out.u8(g.type);
            writeGroup(out, g, layout);
        }
        return;
    }
    writeGroup(out, a.groups.front(), layout);
}

} // namespace

uint64_t FrameGroup::spriteCount(const Layout& layout) const
{
    // Must use the same version test as writeGroup, or the number of ids would not match the
    // dimensions written before them.
    const uint64_t z = layout.clientVersion >= 755 ? patternZ : 1;
    // The first factor is widened because a product of byte-sized factors can exceed 32 bits;
    // eight of them still fit in 64.
    return uint64_t(width) * height * layers * patternX * patternY * z * phases;
}

Appearance& Appearance::flag(uint8_t code)
{
    attributes.push_back(code);
    return *this;
}

Appearance& Appearance::u16(uint8_t code, uint16_t value)
{
    attributes.push_back(code);
    append16(attributes, value);
    return *this;
}

Appearance& Appearance::light(uint8_t code, uint16_t intensity, uint16_t color)
{
    attributes.push_back(code);
    append16(attributes, intensity);
    append16(attributes, color);
    return *this;
}

Appearance& Appearance::point(uint8_t code, uint16_t x, uint16_t y)
{
    // A point has the same shape as a light: the code, then two 16-bit values.
    return light(code, x, y);
}

Appearance& Appearance::market(uint8_t code, uint16_t category, uint16_t tradeAs, uint16_t showAs,
                               const std::string& name, uint16_t vocation, uint16_t level)
{
    attributes.push_back(code);
    append16(attributes, category);
    append16(attributes, tradeAs);
    append16(attributes, showAs);
    // The length field has 16 bits while the name is copied whole, so the name must be shorter
    // than 65536 bytes.
    append16(attributes, static_cast<uint16_t>(name.size()));
    attributes.insert(attributes.end(), name.begin(), name.end());
    append16(attributes, vocation);
    append16(attributes, level);
    return *this;
}

Appearance& DatFile::at(int category, int id)
{
    // The id must not be below the first one of its category, as the index would be negative.
    // at(0, 101) grows the list to two entries and raises the count to 101.
    const int first = category == 0 ? 100 : 1;
    // Growing the list can move its entries, so a reference from an earlier call for the same
    // category may no longer be valid.
    std::vector<Appearance>& list = lists[category];
    if(static_cast<int>(list.size()) <= id - first)
        list.resize(id - first + 1);
    if(counts[category] < id)
        counts[category] = static_cast<uint16_t>(id);
    return list[id - first];
}

std::string build(const DatFile& file, const Layout& layout)
{
    Bytes out;
    out.u32(file.signature);
    // These are highest ids, not numbers of records: 101 for items means the two records 100 and
    // 101, and 99 means none.
    for(uint16_t count : file.counts)
        out.u16(count);
    for(int category = 0; category < 4; ++category) {
        const int first = category == 0 ? 100 : 1;
        // An int id can pass a count of 65535 and end the loop; a 16-bit one would wrap to 0.
        for(int id = first; id <= file.counts[category]; ++id) {
            const size_t index = static_cast<size_t>(id - first);
            const Appearance plain;
            writeAppearance(out, index < file.lists[category].size() ? file.lists[category][index] : plain, category,
                            layout);
        }
    }
    return out.data();
}

} // namespace datgen
