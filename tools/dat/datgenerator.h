#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds dat files byte by byte for tests, fuzz seeds and benchmarks. It knows the file's
// layout but nothing of the client: attributes are written with the file codes the caller
// names, so the code mapping of each version is what the tests check.
namespace datgen {

/// What the layout of a file depends on.
struct Layout
{
    int clientVersion = 1000;
    bool wideSpriteIds = false;
    bool animatorBlocks = false;
    bool creatureFrameGroups = false;
};

struct AnimatorBlock
{
    uint8_t synchronised = 1;
    int32_t loopCount = 0;
    int8_t startPhase = 0;
    // One (minimum, maximum) pair per phase; missing pairs are written as (100, 100).
    std::vector<std::pair<uint32_t, uint32_t>> durations;
};

struct FrameGroup
{
    uint8_t type = 0;
    uint8_t width = 1;
    uint8_t height = 1;
    uint8_t realSize = 32; // written only for frames larger than one tile
    uint8_t layers = 1;
    uint8_t patternX = 1;
    uint8_t patternY = 1;
    uint8_t patternZ = 1; // written only from version 755
    uint8_t phases = 1;
    AnimatorBlock animator; // written when phases > 1 and the layout has animator blocks
    // Sprite ids in file order; ids past the end are written as first sprite + index.
    std::vector<uint32_t> sprites;
    uint32_t firstSprite = 1;

    uint64_t spriteCount(const Layout& layout) const;
};

/// One appearance record: raw attribute bytes, then the frame groups.
struct Appearance
{
    std::vector<uint8_t> attributes;
    bool endMark = true; // false leaves out the 255 that ends the attributes
    std::vector<FrameGroup> groups{FrameGroup()};

    Appearance& flag(uint8_t code);
    Appearance& u16(uint8_t code, uint16_t value);
    Appearance& light(uint8_t code, uint16_t intensity, uint16_t color);
    Appearance& point(uint8_t code, uint16_t x, uint16_t y);
    Appearance& market(uint8_t code, uint16_t category, uint16_t tradeAs, uint16_t showAs, const std::string& name,
                       uint16_t vocation, uint16_t level);
    FrameGroup& group() { return groups.back(); }
};

struct DatFile
{
    uint32_t signature = 0x12345678;
    // Highest id of each category; appearances missing from the lists are written plain.
    uint16_t counts[4] = {99, 0, 0, 0};
    std::vector<Appearance> lists[4];

    /// The appearance with that id (items start at 100, the rest at 1), made when missing.
    Appearance& at(int category, int id);
};

std::string build(const DatFile& file, const Layout& layout);

} // namespace datgen
