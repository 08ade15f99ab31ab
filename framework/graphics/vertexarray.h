#pragma once

#include <memory>

#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/types.h>

// A growable array of floats, two per vertex (x then y). The allocation doubles when it is full
// and never shrinks, so a buffer that is cleared and refilled every frame stops allocating.
class VertexArray
{
public:
    static constexpr uint32 kInitialCapacity = 64;

    VertexArray();
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

    void addVertex(float x, float y);
    void addTriangle(const Point& a, const Point& b, const Point& c);
    // Two triangles covering the rectangle's pixels: the right and bottom edges get + 1.
    void addRect(const Rect& rect);
    // Four triangle-strip vertices, top row first.
    void addQuad(const Rect& rect);
    // Four triangle-strip vertices, bottom row first.
    void addUpsideDownQuad(const Rect& rect);
    void clear() { m_size = 0; }
    // Moves every vertex by (x, y).
    void translate(float x, float y);

    uint32 size() const { return m_size; }
    uint32 capacity() const { return m_capacity; }
    uint32 vertexCount() const { return m_size / 2; }
    const float* vertices() const { return m_data.get(); }

private:
    void append(float value);
    void addQuadRows(float left, float right, float firstRow, float secondRow);

    uint32 m_size = 0;
    uint32 m_capacity = kInitialCapacity;
    std::unique_ptr<float[]> m_data;
};
