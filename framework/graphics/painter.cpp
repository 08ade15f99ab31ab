/*
 * Holds the current-painter pointer and a reset that goes through the virtual setters, so an
 * engine's overrides see each change.
 */
#include <framework/graphics/painter.h>

#include <framework/graphics/texture.h>

Painter* g_painter = nullptr;

void Painter::setTexture(const TexturePtr& texture)
{
    setTexture(texture.get());
}

void Painter::resetState()
{
    setColor(Color::white);
    setOpacity(1.0f);
    setCompositionMode(CompositionNormal);
    setBlendEquation(BlendEquationAdd);
    // An empty rectangle turns clipping off.
    setClipRect(Rect());
    setShaderProgram(nullptr);
    setTexture(static_cast<Texture*>(nullptr));
    setAlphaWriting(false);
    setTransformMatrix(Matrix3());
}
