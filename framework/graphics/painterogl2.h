#pragma once

#include <framework/graphics/painterogl.h>
#include <framework/graphics/paintershaderprogram.h>
#include <framework/graphics/vertexcolorarray.h>

// The shader painter: nothing lives in the fixed-function pipeline. Every draw binds a
// program, hands it the painter's state as uniforms (uploaded only when changed) and feeds
// vertices and texture coordinates as the generic attributes 0 and 1. The built-in solid-colour
// program reads the colour from attribute 2, an array of it per vertex, instead of u_Color.
class PainterOGL2 : public PainterOGL
{
public:
    PainterOGL2();

    void bind() override;
    void unbind() override;

    void drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode) override;
    void drawFillCoords(CoordsBuffer& coordsBuffer) override;
    void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) override;
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawFilledRect(const Rect& dest) override;
    void drawFilledTriangle(const Point& a, const Point& b, const Point& c) override;
    void drawBoundingRect(const Rect& dest, int innerLineWidth) override;

    bool supportsShaders() override { return true; }

    PainterShaderProgram* getDrawTexturedProgram() const { return m_drawTexturedProgram.get(); }
    PainterShaderProgram* getDrawSolidColorProgram() const { return m_drawSolidColorProgram.get(); }

private:
    static bool canDrawTexture(const Rect& dest, const TexturePtr& texture, const Rect& src);
    static PainterShaderProgramPtr buildProgram(const char* vertexMain, const char* fragmentPixel);
    void useTexturedProgram();
    void useSolidColorProgram();
    void enableTexCoordArray(bool enabled);
    void enableColorArray(bool enabled);
    // The colour array of the solid-colour program, holding the painter's colour for count vertices.
    void prepareVertexColors(uint32 count);

    PainterShaderProgram* m_drawProgram = nullptr;
    PainterShaderProgramPtr m_drawTexturedProgram;
    PainterShaderProgramPtr m_drawSolidColorProgram;
    // The colour attribute 2's array holds, valid only while m_vertexColorKnown.
    Color m_vertexColor;
    bool m_vertexColorKnown = false;
    VertexColorArray m_vertexColors;
    // Whether the texture-coordinate and the colour array are on: each is turned on or off only
    // when a draw of the other kind (textured or solid colour) comes.
    bool m_texCoordArrayEnabled = true;
    bool m_colorArrayEnabled = false;
};
