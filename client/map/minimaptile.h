#pragma once

#include <framework/stdext/types.h>

// What the minimap remembers of one map position: three bytes, in the order the QZMM file
// stores them.
struct MinimapTile
{
    enum Flag : uint8 { Seen = 1, NotPathable = 2, NotWalkable = 4 };
    static constexpr uint8 kNoColor = 255;

    bool hasFlag(Flag flag) const { return (flags & flag) != 0; }
    bool operator==(const MinimapTile& other) const = default;

    uint8 flags = 0;
    uint8 color = kNoColor;
    // Ground speed divided by 10, rounded up.
    uint8 speed = 10;
};

static_assert(sizeof(MinimapTile) == 3, "a block's tiles are read and written as bytes");
