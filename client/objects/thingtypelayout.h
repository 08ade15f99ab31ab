#pragma once

#include <framework/stdext/types.h>

/// What the dat layout depends on: the client version (attribute codes, pattern z and the
/// displacement payload) and three game features (sprite id width, animator blocks and the
/// creature frame groups).
struct ThingTypeLayout
{
    int clientVersion = 0;
    bool wideSpriteIds = false;
    bool animatorBlocks = false;
    bool creatureFrameGroups = false;

    /// The layout of the game session's current client version and features.
    static ThingTypeLayout current();

    /// The code held in memory for a code of the file (255, the end mark, excluded).
    uint8 heldCode(uint8 fileCode) const
    {
        // Files of 1000 and up, the ones loaded most, are mapped inline.
        if(clientVersion >= 1000)
            return fileCode == 16 ? 253 : fileCode > 16 ? static_cast<uint8>(fileCode - 1) : fileCode;
        return olderHeldCode(fileCode);
    }
    /// The lowest file code that reads back as the held code; -1 when the file has none.
    int fileCode(uint8 heldCode) const;

    bool hasPatternZ() const { return clientVersion >= 755; }
    // Older files carry no displacement point: the flag alone means (8, 8).
    bool hasDisplacementPoint() const { return clientVersion >= 755; }
    // The chargeable code of versions 780 to 859, which replaces the file's code 8.
    bool isChargeableCode(uint8 fileCode) const { return clientVersion >= 780 && clientVersion < 860 && fileCode == 8; }

private:
    uint8 olderHeldCode(uint8 fileCode) const;
};
