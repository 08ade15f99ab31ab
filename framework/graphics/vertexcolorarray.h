#pragma once

#include <framework/stdext/types.h>

#include <vector>

/// One colour repeated per vertex, as the painters hand it to GL as a colour array: a colour
/// change then changes only the array's contents, not the pipeline's state, which drivers such
/// as llvmpipe revalidate at a cost on every draw. Filled on demand: a colour change after a
/// large draw costs nothing until the next draw, which fills only its own vertices.
class VertexColorArray
{
public:
    /// The vertices filled so far no longer hold the colour.
    void invalidate() { m_filled = 0; }
    /// RGBA floats for the first count vertices, the colour given filling those not yet held.
    const float* prepare(uint32 count, const float (&rgba)[4]);

private:
    std::vector<float> m_values;
    uint32 m_filled = 0;
};
