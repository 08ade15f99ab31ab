#pragma once

#include <framework/graphics/declarations.h>
#include <framework/graphics/matrix3.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/size.h>
#include <framework/stdext/types.h>

// One GL 2D texture with what the painters need to draw it: the picture size, the storage
// size (possibly rounded up to powers of two), the matrix from picture pixels to texture
// coordinates, and the sampling state.
class Texture : public stdext::shared_object
{
public:
    // No GL texture; size (-1, -1).
    Texture();
    // Storage of that size with undefined contents, for rendering into and screen copies.
    explicit Texture(const Size& size);
    Texture(const ImagePtr& image, bool buildMipmaps = false, bool compress = false);
    ~Texture() override;

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Replaces the storage and size with the image's pixels. With mipmaps the image is halved
    // level by level in place, so a caller's image that needs no padding ends up 1 x 1.
    void uploadPixels(const ImagePtr& image, bool buildMipmaps = false, bool compress = false);
    // Makes this the painter's current texture and binds it.
    void bind();
    // Copies that part of the current read buffer into level 0; the rows arrive bottom first.
    void copyFromScreen(const Rect& screenRect);

    virtual bool buildHardwareMipmaps();
    virtual void setSmooth(bool smooth);
    virtual void setRepeat(bool repeat);
    virtual bool isAnimatedTexture() const { return false; }
    void setUpsideDown(bool upsideDown);
    void setTime(int64 time) { m_time = time; }

    uint32 getId() const { return m_id; }
    int64 getTime() const { return m_time; }
    const Size& getSize() const { return m_size; }
    int getWidth() const { return m_size.width(); }
    int getHeight() const { return m_size.height(); }
    const Size& getGlSize() const { return m_glSize; }
    const Matrix3& getTransformMatrix() const { return m_transformMatrix; }
    bool hasMipmaps() const { return m_hasMipmaps; }
    bool isSmooth() const { return m_smooth; }
    bool isRepeat() const { return m_repeat; }
    bool isUpsideDown() const { return m_upsideDown; }
    bool isEmpty() const { return m_id == 0; }

    // The smallest power of two not below the side; 0 and 1 stay as they are.
    static int powerOfTwo(int side);

protected:
    // Sets size and storage size; false (logged) when the storage would exceed the device's
    // largest texture, and then nothing changes.
    bool setupSize(const Size& size, bool forcePowerOfTwo);
    void updateTransformMatrix();
    void setupWrap();
    void setupFilters();

    uint32 m_id = 0;
    int64 m_time = 0;
    Size m_size;
    Size m_glSize;
    Matrix3 m_transformMatrix;
    bool m_hasMipmaps = false;
    bool m_smooth = false;
    bool m_upsideDown = false;
    bool m_repeat = false;
};
