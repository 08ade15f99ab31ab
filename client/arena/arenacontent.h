#pragma once

#include <cstddef>
#include <cstdint>

// The arena's built-in content as plain data, made at build time by the content generator and
// linked into both the client and the fake game server, so the two always agree.

/// One built-in map: its tile records (12 bytes each, little-endian), its wall grid and the
/// SHA-256 of the records as 64 lower-case hexadecimal characters.
struct ArenaContentMap
{
    const char* identifier;
    const char* displayName;
    const char* digest;
    const uint8_t* records;
    uint32_t recordCount;
    uint32_t groundCount;
    int32_t gridOriginX;
    int32_t gridOriginY;
    int32_t gridWidth;
    int32_t gridHeight;
    const uint8_t* gridCells;
    uint32_t wallCells;
    float centreX;
    float centreY;
};

/// One expected frame of the appearance data.
struct ArenaContentRequirement
{
    uint32_t category;
    uint32_t thingId;
    uint32_t pattern;
    uint32_t phase;
    const uint32_t* pixels; // x in the low 16 bits, y in the high 16 bits, both signed
    uint32_t pixelCount;
};

constexpr size_t kArenaContentMapCount = 3;
constexpr size_t kArenaContentRecordSize = 12;
constexpr size_t kArenaFirstRequirementRows = 33;
constexpr size_t kArenaSecondRequirementRows = 36;

extern const ArenaContentMap kArenaContentMaps[kArenaContentMapCount];
extern const ArenaContentRequirement kArenaFirstRequirements[kArenaFirstRequirementRows];
extern const ArenaContentRequirement kArenaSecondRequirements[kArenaSecondRequirementRows];
