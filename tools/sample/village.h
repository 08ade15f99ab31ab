#pragma once

#include <cstdint>
#include <vector>

#include <tools/sample/sampleworld.h>

namespace sampleworld {

// The village's tiles, laid out once: the stack of client ids on each position of the three
// floors, ground first.
class Village
{
public:
    static const Village& instance();

    // Empty where the map has no tile.
    const std::vector<uint16_t>& stack(const Position& position) const;

private:
    Village();
    std::vector<uint16_t>& at(int x, int y, int z);
    uint16_t& groundAt(int x, int y) { return at(x, y, kSurfaceFloor).front(); }

    void layGrounds();
    void layHouse(int x0, int y0, int x1, int y1, const Position& door, int floor);
    void layBorders();
    void layNature();
    void layThings();
    bool keptClear(int x, int y) const;

    std::vector<std::vector<uint16_t>> m_tiles[3];
};

} // namespace sampleworld
