/*
 * Keeps a picture in a GL texture and remembers two sizes: the picture's own and that of the GL
 * storage, which may be rounded up to powers of two. setupSize settles both, and the matrix
 * derived from them turns pixel positions into texture coordinates. Smoothing, repeat and mipmap
 * state are kept as flags that setupWrap and setupFilters translate into GL parameters. Those two
 * act on whatever texture is bound, so bind() has to come first.
 */
#include <framework/graphics/texture.h>

#include <algorithm>

#include <GL/glew.h>

#include <framework/core/logger.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/image.h>
#include <framework/graphics/painter.h>
#include <framework/stdext/format.h>

namespace {

GLenum pixelFormat(int bpp)
{
    switch(bpp) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    default: return GL_RGBA;
    }
}

} // namespace

Texture::Texture() = default;

Texture::Texture(const Size& size)
{
    // A refused size returns before a GL name is made or storage allocated.
    if(!setupSize(size, false))
        return;
    glGenTextures(1, &m_id);
    bind();
    // The null pointer reserves storage without filling it, so the contents are undefined until
    // something is drawn or copied in.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_glSize.width(), m_glSize.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setupWrap();
    setupFilters();
}

Texture::Texture(const ImagePtr& image, bool buildMipmaps, bool compress)
{
    glGenTextures(1, &m_id);
    uploadPixels(image, buildMipmaps, compress);
}

Texture::~Texture()
{
    // A painter must not take a later texture at this address, or with this name, for this one.
    g_graphics.forgetTexture(this);
    // Without a live context the name is simply dropped.
    if(m_id && g_graphics.isInitialized())
        glDeleteTextures(1, &m_id);
}

// Doubles from 1 until side is reached: 100 gives 128, 128 stays 128, and 0 or 1 comes back as it
// is.
int Texture::powerOfTwo(int side)
{
    if(side <= 1)
        return side;
    int power = 1;
    while(power < side)
        power <<= 1;
    return power;
}

bool Texture::setupSize(const Size& size, bool forcePowerOfTwo)
{
    Size glSize = size;
    if(!g_graphics.canUseNonPowerOfTwoTextures() || forcePowerOfTwo)
        glSize = Size(powerOfTwo(size.width()), powerOfTwo(size.height()));

    const int maxSize = g_graphics.getMaxTextureSize();
    // The check is on the rounded size, which is what GL has to allocate. It comes before the
    // members are written, so a refused size leaves the earlier sizes and matrix in place.
    if(std::max(glSize.width(), glSize.height()) > maxSize) {
        g_logger.error(
            stdext::format("loading texture with size %dx%d failed, the maximum size allowed by the graphics card "
                           "is %dx%d,to prevent crashes the texture will be displayed as a blank texture",
                           size.width(), size.height(), maxSize, maxSize));
        return false;
    }
    m_size = size;
    m_glSize = glSize;
    updateTransformMatrix();
    return true;
}

// Divides by the storage size, not the picture's. With a height of 100 in storage of 128, the
// picture's lower edge maps to 100/128 = 0.78125. Upside down, y becomes (100 - y)/128, so 0 gives
// 0.78125 and 100 gives 0, which stays inside the picture and off the padding.
void Texture::updateTransformMatrix()
{
    const float w = m_glSize.width(), h = m_glSize.height();
    if(m_upsideDown)
        m_transformMatrix = Matrix3(1.0f / w, 0, 0, 0, -1.0f / h, 0, 0, m_size.height() / h, 1);
    else
        m_transformMatrix = Matrix3(1.0f / w, 0, 0, 0, 1.0f / h, 0, 0, 0, 1);
}

void Texture::uploadPixels(const ImagePtr& image, bool buildMipmaps, bool compress)
{
    // Mipmaps force power-of-two storage even where the driver could do without it.
    if(!image || !setupSize(image->getSize(), buildMipmaps))
        return;

    ImagePtr glImage = image;
    // A 100x60 picture that needs rounding is pasted into a 128x64 image, so the data sent matches
    // the storage size.
    if(m_glSize != m_size) {
        // The storage outside the picture is transparent black.
        glImage = ImagePtr(new Image(m_glSize, image->getBpp()));
        glImage->paste(image);
    }

    bind();
    const GLint internalFormat = compress ? GL_COMPRESSED_RGBA : GL_RGBA;
    const GLenum format = pixelFormat(glImage->getBpp());
    int level = 0;
    // The body runs once without mipmaps; with them, nextMipmap steps the same image to its next
    // level until it reports that none is left.
    do {
        glTexImage2D(GL_TEXTURE_2D, level++, internalFormat, glImage->getWidth(), glImage->getHeight(), 0, format,
                     GL_UNSIGNED_BYTE, glImage->getPixelData());
    } while(buildMipmaps && glImage->nextMipmap());
    // Levels left from an earlier mipmapped upload no longer match the new level 0.
    m_hasMipmaps = buildMipmaps;

    setupWrap();
    // Needs m_hasMipmaps already set. GL's default minifying filter expects mipmaps, so a texture
    // with level 0 alone would be incomplete without this call.
    setupFilters();
}

void Texture::bind()
{
    if(g_painter)
        g_painter->setTexture(this);
    // Binds directly as well, so the GL calls that follow reach this texture even when there is no
    // painter.
    glBindTexture(GL_TEXTURE_2D, m_id);
}

void Texture::copyFromScreen(const Rect& screenRect)
{
    bind();
    // Writes from the corner of level 0 into existing storage, so the rectangle must fit within
    // m_glSize. Smaller levels keep their old contents until buildHardwareMipmaps runs again.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, screenRect.left(), screenRect.top(), screenRect.width(),
                        screenRect.height());
}

bool Texture::buildHardwareMipmaps()
{
    if(!g_graphics.canUseHardwareMipmaps())
        return false;
    bind();
    // The filter needs changing only when mipmaps first appear; later calls just regenerate the
    // levels from level 0.
    if(!m_hasMipmaps) {
        m_hasMipmaps = true;
        setupFilters();
    }
    glGenerateMipmap(GL_TEXTURE_2D);
    return true;
}

void Texture::setSmooth(bool smooth)
{
    // Smoothing can be refused for lack of support, but turning it off is not.
    if((smooth && !g_graphics.canUseSmooth()) || smooth == m_smooth)
        return;
    m_smooth = smooth;
    bind();
    setupFilters();
}

void Texture::setRepeat(bool repeat)
{
    if(repeat == m_repeat)
        return;
    m_repeat = repeat;
    bind();
    setupWrap();
}

void Texture::setUpsideDown(bool upsideDown)
{
    if(upsideDown == m_upsideDown)
        return;
    m_upsideDown = upsideDown;
    // Only the matrix changes; the pixels in GL stay as they are.
    updateTransformMatrix();
}

void Texture::setupWrap()
{
    // Repeat is also the fallback where clamping to the edge is unsupported.
    GLint wrap = GL_REPEAT;
    if(!m_repeat && g_graphics.canUseClampToEdge())
        wrap = GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void Texture::setupFilters()
{
    GLint minFilter;
    if(m_smooth)
        minFilter = m_hasMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    else
        minFilter = m_hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    // Magnifying does not use mipmaps, so this filter depends on smoothing alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_smooth ? GL_LINEAR : GL_NEAREST);
}
