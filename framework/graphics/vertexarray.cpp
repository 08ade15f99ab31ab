#include <framework/graphics/vertexarray.h>

#include <algorithm>

VertexArray::VertexArray() : m_data(std::make_unique<float[]>(kInitialCapacity)) {}

void VertexArray::append(float value)
{
    if(m_size + 1 > m_capacity) {
        uint32 capacity = m_capacity;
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

void VertexArray::addRect(const Rect& rect)
{
    const float left = rect.left(), top = rect.top();
    const float right = rect.right() + 1, bottom = rect.bottom() + 1;
    addVertex(left, top);
    addVertex(right, top);
    addVertex(left, bottom);
    addVertex(left, bottom);
    addVertex(right, top);
    addVertex(right, bottom);
}

void VertexArray::addQuad(const Rect& rect)
{
    const float left = rect.left(), top = rect.top();
    const float right = rect.right() + 1, bottom = rect.bottom() + 1;
    addVertex(left, top);
    addVertex(right, top);
    addVertex(left, bottom);
    addVertex(right, bottom);
}

void VertexArray::addUpsideDownQuad(const Rect& rect)
{
    const float left = rect.left(), top = rect.top();
    const float right = rect.right() + 1, bottom = rect.bottom() + 1;
    addVertex(left, bottom);
    addVertex(right, bottom);
    addVertex(left, top);
    addVertex(right, top);
}
