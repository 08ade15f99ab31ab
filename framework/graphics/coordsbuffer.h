#pragma once

#include <memory>

#include <framework/graphics/hardwarebuffer.h>
#include <framework/graphics/vertexarray.h>

// Vertices and, for textured drawing, one texture-coordinate pair per vertex (in picture
// pixels), filled from rectangles, frames and tiles. Every change marks the GL copies stale.
class CoordsBuffer
{
public:
    // GL_DYNAMIC_DRAW.
    static constexpr uint32 kDynamicDraw = 0x88E8;
    // Fewer floats than this are never copied into GL buffers (eight quads).
    static constexpr uint32 kMinCachedFloats = 96;

    CoordsBuffer() = default;
    CoordsBuffer(const CoordsBuffer&) = delete;
    CoordsBuffer& operator=(const CoordsBuffer&) = delete;

    void clear();
    void addRect(const Rect& dest);
    void addRect(const Rect& dest, const Rect& src);
    void addQuad(const Rect& dest, const Rect& src);
    void addUpsideDownQuad(const Rect& dest, const Rect& src);
    void addTriangle(const Point& a, const Point& b, const Point& c);
    // A frame of the width inside the rectangle, as four pieces that meet without overlapping.
    void addBoundingRect(const Rect& dest, int innerLineWidth);
    // The source rectangle tiled over the destination, the last row and column cut.
    void addRepeatedRects(const Rect& dest, const Rect& src);
    // Shifts where the texture is sampled; the vertices stay.
    void offsetTextureCoords(float x, float y);

    // Only where the device allows GL buffers for coordinates.
    void enableHardwareCaching(uint32 usage = kDynamicDraw);
    // Copies the arrays into GL buffers when caching is on and they are stale. The painters
    // call it before every draw.
    void updateCaches();

    uint32 getVertexCount() const { return m_vertexArray.vertexCount(); }
    uint32 getTextureCoordCount() const { return m_textureCoordArray.vertexCount(); }
    const VertexArray& getVertexArray() const { return m_vertexArray; }
    const VertexArray& getTextureCoordArray() const { return m_textureCoordArray; }
    const float* getVertexData() const { return m_vertexArray.vertices(); }
    const float* getTextureCoordData() const { return m_textureCoordArray.vertices(); }
    HardwareBuffer* getHardwareVertexArray() const { return m_hardwareVertexArray.get(); }
    HardwareBuffer* getHardwareTextureCoordArray() const { return m_hardwareTextureCoordArray.get(); }
    bool isHardwareCached() const { return m_hardwareCached; }
    bool isHardwareCaching() const { return m_hardwareCaching; }

private:
    static void upload(std::unique_ptr<HardwareBuffer>& buffer, const VertexArray& array, uint32 usage);

    std::unique_ptr<HardwareBuffer> m_hardwareVertexArray;
    std::unique_ptr<HardwareBuffer> m_hardwareTextureCoordArray;
    uint32 m_hardwareCacheMode = kDynamicDraw;
    VertexArray m_vertexArray;
    VertexArray m_textureCoordArray;
    bool m_hardwareCached = false;
    bool m_hardwareCaching = false;
};
