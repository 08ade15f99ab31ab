#pragma once

#include <framework/graphics/painterogl.h>
#include <framework/graphics/paintershaderprogram.h>

// The shader painter: nothing lives in the fixed-function pipeline. Every draw binds a
// program, hands it the painter's state as uniforms (uploaded only when changed) and feeds
// vertices and texture coordinates as the generic attributes 0 and 1. The built-in solid-colour
// program reads the colour from attribute 2, an array of it per vertex with the opacity in its
// alpha, instead of u_Color and u_Opacity.
class PainterOGL2 : public PainterOGL
{
public:
    PainterOGL2();

    void bind() override;
    void unbind() override;

    void drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode) override;
    void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) override;

    bool supportsShaders() override { return true; }

    PainterShaderProgram* getDrawTexturedProgram() const { return m_drawTexturedProgram.get(); }
    PainterShaderProgram* getDrawSolidColorProgram() const { return m_drawSolidColorProgram.get(); }

protected:
    // The set program, or else the built-in one of the kind.
    void prepareSolidDraw() override;
    void prepareTexturedDraw() override;

private:
    static PainterShaderProgramPtr buildProgram(const char* vertexMain, const char* fragment);
    void enableTexCoordArray(bool enabled);
    void enableColorArray(bool enabled);
    // Points attribute 2's array, the solid-colour program's colour, at the painter's colour
    // for count vertices.
    void prepareVertexColors(uint32 count);

    PainterShaderProgram* m_drawProgram = nullptr;
    PainterShaderProgramPtr m_drawTexturedProgram;
    PainterShaderProgramPtr m_drawSolidColorProgram;
    // Whether the texture-coordinate and the colour array are on: each is turned on or off only
    // when a draw of the other kind (textured or solid colour) comes.
    bool m_texCoordArrayEnabled = true;
    bool m_colorArrayEnabled = false;
};
