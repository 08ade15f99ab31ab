/*
 * Geometry collects in two arrays in main memory, and updateCaches() copies them into GL buffers
 * before a draw. m_hardwareCached links the two sides: methods that change an array reset it, and
 * only a finished upload sets it. Textured drawing needs both arrays to grow together, so the
 * methods that take no source rectangle serve untextured shapes.
 */
#include <framework/graphics/coordsbuffer.h>

#include <algorithm>

#include <framework/graphics/graphics.h>

// The GL buffers themselves are kept, so the next upload writes into them again.
void CoordsBuffer::clear()
{
    m_vertexArray.clear();
    m_textureCoordArray.clear();
    m_hardwareCached = false;
}

void CoordsBuffer::addRect(const Rect& dest)
{
    m_vertexArray.addRect(dest);
    m_hardwareCached = false;
}

void CoordsBuffer::addRect(const Rect& dest, const Rect& src)
{
    m_vertexArray.addRect(dest);
    m_textureCoordArray.addRect(src);
    m_hardwareCached = false;
}

void CoordsBuffer::addQuad(const Rect& dest, const Rect& src)
{
    m_vertexArray.addQuad(dest);
    m_textureCoordArray.addQuad(src);
    m_hardwareCached = false;
}

// Only the vertices are flipped; the texture coordinates keep the order of addQuad(), which turns
// the picture over.
void CoordsBuffer::addUpsideDownQuad(const Rect& dest, const Rect& src)
{
    m_vertexArray.addUpsideDownQuad(dest);
    m_textureCoordArray.addQuad(src);
    m_hardwareCached = false;
}

void CoordsBuffer::addTriangle(const Point& a, const Point& b, const Point& c)
{
    m_vertexArray.addTriangle(a, b, c);
    m_hardwareCached = false;
}

void CoordsBuffer::addBoundingRect(const Rect& dest, int innerLineWidth)
{
    // Each piece leaves one corner to its neighbour, so translucent colours do not blend twice
    // there. With corners (0,0) and (9,9) and width 1, the top covers x 0 to 8, the right side y 0
    // to 8, the bottom x 1 to 9 and the left side y 1 to 9.
    const int left = dest.left(), top = dest.top(), right = dest.right(), bottom = dest.bottom();
    const int w = innerLineWidth;
    m_vertexArray.addRect(Rect(Point(left, top), Point(right - w, top + w - 1)));
    m_vertexArray.addRect(Rect(Point(right - w + 1, top), Point(right, bottom - w)));
    m_vertexArray.addRect(Rect(Point(left + w, bottom - w + 1), Point(right, bottom)));
    m_vertexArray.addRect(Rect(Point(left, top + w), Point(left + w - 1, bottom)));
    m_hardwareCached = false;
}

void CoordsBuffer::addRepeatedRects(const Rect& dest, const Rect& src)
{
    // The loops step by the source size, so an empty source would never end them.
    if(!dest.isValid() || !src.isValid())
        return;
    for(int y = 0; y < dest.height(); y += src.height()) {
        for(int x = 0; x < dest.width(); x += src.width()) {
            // A destination 70 wide with a 32 wide source gives tiles of 32, 32 and 6; the source
            // is cut by the same amount, so the last tile is cropped, not squeezed.
            const int width = std::min(src.width(), dest.width() - x);
            const int height = std::min(src.height(), dest.height() - y);
            m_vertexArray.addRect(Rect(dest.left() + x, dest.top() + y, width, height));
            m_textureCoordArray.addRect(Rect(src.left(), src.top(), width, height));
        }
    }
    m_hardwareCached = false;
}

void CoordsBuffer::enableHardwareCaching(uint32 usage)
{
    if(!g_graphics.canUseHardwareBuffers())
        return;
    m_hardwareCacheMode = usage;
    m_hardwareCaching = true;
    m_hardwareCached = false;
}

void CoordsBuffer::upload(std::unique_ptr<HardwareBuffer>& buffer, const VertexArray& array, uint32 usage)
{
    if(!buffer)
        buffer = std::make_unique<HardwareBuffer>(HardwareBuffer::kArrayBuffer);
    buffer->bind();
    buffer->write(array.vertices(), static_cast<int>(array.size() * sizeof(float)), usage);
}

void CoordsBuffer::updateCaches()
{
    // Small arrays leave m_hardwareCached false, which tells the caller to draw from the arrays in
    // main memory.
    if(!m_hardwareCaching || m_hardwareCached || m_vertexArray.size() < kMinCachedFloats)
        return;
    upload(m_hardwareVertexArray, m_vertexArray, m_hardwareCacheMode);
    if(m_textureCoordArray.vertexCount() > 0)
        upload(m_hardwareTextureCoordArray, m_textureCoordArray, m_hardwareCacheMode);
    m_hardwareCached = true;
}

void CoordsBuffer::offsetTextureCoords(float x, float y)
{
    m_textureCoordArray.translate(x, y);
    m_hardwareCached = false;
}
