#pragma once

#include <cstdint>

/// World units per tile and the half-size of an actor's square.
constexpr int32_t kArenaTileUnits = 8192;
constexpr int32_t kArenaActorHalfSize = 1536;

/// The wall grid of one arena layout. The cells belong to the layout table; copies share them.
struct ArenaWallGrid
{
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* cells = nullptr; // width * height bytes, row after row; non-zero = wall

    bool hasCells() const { return cells != nullptr && width > 0 && height > 0; }
    /// Inside the grid and not a wall.
    bool isOpen(int64_t tileX, int64_t tileY) const;
};

/// The grid used while no map has been selected: 31 x 27 tiles from (1605, 1605).
const ArenaWallGrid& arenaDefaultWallGrid();

/// Whether the segment from (x0, y0) to (x0 + dx, y0 + dy) passes through the interior of the
/// open box (minX, maxX) x (minY, maxY); touching an edge or a corner does not count.
bool arenaClipSegment(double x0, double y0, double dx, double dy, double minX, double minY, double maxX, double maxY);
/// Whether a straight move in world units stays inside the playable area and crosses no wall.
bool arenaSegmentClear(double x0, double y0, double x1, double y1, const ArenaWallGrid& grid);
/// arenaSegmentClear against the default grid.
bool arenaLineClear(double x0, double y0, double x1, double y1);
