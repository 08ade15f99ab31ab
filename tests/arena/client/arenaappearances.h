#pragma once

#include <cstdint>

#include <tools/dat/datgenerator.h>

// The appearances the arena tests load: 100 item types, creature look types up to the given
// count, effect 6 of 4 phases and missile 4 of 3 x 3 patterns, for client version 860.
namespace arenaappearances {

constexpr uint16_t kClientVersion = 860;

inline datgen::DatFile file(uint16_t creatures)
{
    datgen::DatFile file;
    file.counts[0] = 100;
    file.counts[1] = creatures;
    file.counts[2] = 6;
    file.counts[3] = 4;
    file.at(2, 6).group().phases = 4;
    file.at(3, 4).group().patternX = 3;
    file.at(3, 4).group().patternY = 3;
    return file;
}

inline datgen::Layout layout()
{
    datgen::Layout layout;
    layout.clientVersion = kClientVersion;
    return layout;
}

} // namespace arenaappearances
