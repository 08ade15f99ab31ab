#pragma once

#include <framework/graphics/declarations.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/types.h>

// An off-screen render target whose result is a texture. With frame-buffer objects the
// texture is the object's colour attachment; without them drawing goes to the back buffer,
// the drawn area is copied into the texture and what was on screen before is put back.
class FrameBuffer : public stdext::shared_object
{
public:
    FrameBuffer();
    ~FrameBuffer() override;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // Keeps the texture when the size is the same.
    void resize(const Size& size);
    // Bind and release bracket the drawing into the buffer; brackets nest.
    void bind();
    void release();

    void draw();
    void draw(const Rect& dest);
    void draw(const Rect& dest, const Rect& src);
    // Samples the picture shifted by the offset (fractions of a pixel) in texture pixels.
    void drawWithOffset(const Rect& dest, const Rect& src, float offsetX, float offsetY);

    // Without frame-buffer objects, cut to the window's size.
    Size getSize() const;
    const TexturePtr& getTexture() const { return m_texture; }
    // Takes effect at the next resize that makes a texture.
    void setSmooth(bool smooth) { m_smooth = smooth; }
    void setBackuping(bool backuping) { m_backuping = backuping; }
    bool isUsingFBO() const { return m_fbo != 0; }

    static uint32 getBoundFbo() { return s_boundFbo; }

private:
    // The part of the target that the window holds, from its corner.
    Rect screenArea() const;
    void internalBind();
    void internalRelease();

    TexturePtr m_texture;
    TexturePtr m_screenBackup;
    uint32 m_fbo = 0;
    uint32 m_prevBoundFbo = 0;
    bool m_backuping = true;
    bool m_smooth = true;

    static uint32 s_boundFbo;
};

using FrameBufferPtr = stdext::shared_object_ptr<FrameBuffer>;
