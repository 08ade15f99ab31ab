/*
 * Keeps a per-vertex colour buffer and writes only entries not yet holding the current colour.
 */
#include <framework/graphics/vertexcolorarray.h>

#include <algorithm>

const float* VertexColorArray::prepare(uint32 count, const std::array<float, 4>& rgba)
{
    if(rgba != m_rgba) {
        m_rgba = rgba;
        m_filled = 0;
    }
    if(m_values.size() < size_t(count) * 4)
        m_values.resize(size_t(count) * 4);
    for(uint32 i = m_filled; i < count; ++i)
        std::copy(rgba.begin(), rgba.end(), m_values.begin() + ptrdiff_t(i) * 4);
    // After 100 vertices, a draw of 6 keeps all 100 valid.
    m_filled = std::max(m_filled, count);
    return m_values.data();
}
