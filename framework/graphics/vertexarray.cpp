/*
 * Turns points and rectangles into a flat run of x, y floats for drawing. Shapes pass through
 * addVertex to append, the one place that grows the buffer. Growth moves the data, so a pointer
 * from vertices() must be fetched again after adding.
 */
#include <framework/graphics/vertexarray.h>

#include <algorithm>

VertexArray::VertexArray() : m_data(std::make_unique<float[]>(kInitialCapacity)) {}

void VertexArray::append(float value)
{
    if(m_size + 1 > m_capacity) {
        uint32 capacity = m_capacity;
        // With 64 floats held, the next needs 65, so capacity becomes 128; a capacity of zero
        // would loop forever.
        while(capacity < m_size + 1)
            capacity *= 2;
        auto data = std::make_unique<float[]>(capacity);
        std::copy_n(m_data.get(), m_size, data.get());
        m_data = std::move(data);
        m_capacity = capacity;
    }
    m_data[m_size++] = value;
}

void VertexArray::addVertex(float x, float y)
{
    append(x);
    append(y);
}

void VertexArray::addTriangle(const Point& a, const Point& b, const Point& c)
{
    addVertex(a.x, a.y);
    addVertex(b.x, b.y);
    addVertex(c.x, c.y);
}

namespace {

// The pixel edges of a rectangle: the right and bottom ones lie past its last pixel.
struct Edges
{
    float left, top, right, bottom;
};

Edges edgesOf(const Rect& rect)
{
    // Left 10 and right 19 give edges 10 and 20, ten pixels wide.
    return {float(rect.left()), float(rect.top()), float(rect.right() + 1), float(rect.bottom() + 1)};
}

} // namespace

void VertexArray::addRect(const Rect& rect)
{
    const Edges e = edgesOf(rect);
    addVertex(e.left, e.top);
    addVertex(e.right, e.top);
    addVertex(e.left, e.bottom);
    addVertex(e.left, e.bottom);
    addVertex(e.right, e.top);
    addVertex(e.right, e.bottom);
}

void VertexArray::addQuadRows(float left, float right, float firstRow, float secondRow)
{
    addVertex(left, firstRow);
    addVertex(right, firstRow);
    addVertex(left, secondRow);
    addVertex(right, secondRow);
}

void VertexArray::addQuad(const Rect& rect)
{
    const Edges e = edgesOf(rect);
    addQuadRows(e.left, e.right, e.top, e.bottom);
}

void VertexArray::addUpsideDownQuad(const Rect& rect)
{
    const Edges e = edgesOf(rect);
    addQuadRows(e.left, e.right, e.bottom, e.top);
}

void VertexArray::translate(float x, float y)
{
    // Comparing i + 1 keeps an empty array out of the loop; the unsigned m_size - 1 would wrap.
    for(uint32 i = 0; i + 1 < m_size; i += 2) {
        m_data[i] += x;
        m_data[i + 1] += y;
    }
}
