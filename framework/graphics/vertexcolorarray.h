#pragma once

#include <framework/stdext/types.h>

#include <array>
#include <vector>

/// One colour repeated per vertex, as the painters hand it to GL as a colour array: a colour
/// change then changes only the array's contents, not the pipeline's state, which drivers such
/// as llvmpipe revalidate at a cost on every draw. Filled on demand: a colour change after a
/// large draw costs nothing until the next draw, which fills only its own vertices.
class VertexColorArray
{
public:
    /// RGBA floats for the first count vertices; a colour other than the one held refills them.
    const float* prepare(uint32 count, const std::array<float, 4>& rgba);

private:
    std::vector<float> m_values;
    std::array<float, 4> m_rgba{};
    uint32 m_filled = 0;
};
