#pragma once

// The GLSL parts of the painter's programs. A vertex shader is a main part followed by
// vertexPositionSource; a fragment shader is fragmentMainSource followed by a pixel part, except
// the built-in solid-colour program's, which is whole.
namespace PainterShaderSources {

inline constexpr const char* vertexMainSource = R"(
highp vec4 calculatePosition();
void main()
{
    gl_Position = calculatePosition();
}
)";

inline constexpr const char* vertexMainWithTexCoordsSource = R"(
attribute highp vec2 a_TexCoord;
uniform highp mat3 u_TextureMatrix;
varying highp vec2 v_TexCoord;
highp vec4 calculatePosition();
void main()
{
    gl_Position = calculatePosition();
    v_TexCoord = (u_TextureMatrix * vec3(a_TexCoord, 1.0)).xy;
}
)";

// The built-in solid-colour program takes its colour as the constant value of a vertex
// attribute: llvmpipe fills axis-aligned rectangles in an 8-bit BGRA buffer through a fast path
// that misreads a colour uniform multiplied by u_Opacity, and reads this form right at the
// same cost.
inline constexpr const char* vertexMainWithColorSource = R"(
attribute lowp vec4 a_Color;
varying lowp vec4 v_Color;
highp vec4 calculatePosition();
void main()
{
    gl_Position = calculatePosition();
    v_Color = a_Color;
}
)";

inline constexpr const char* vertexPositionSource = R"(
attribute highp vec2 a_Vertex;
uniform highp mat3 u_TransformMatrix;
uniform highp mat3 u_ProjectionMatrix;
highp vec4 calculatePosition()
{
    return vec4(u_ProjectionMatrix * u_TransformMatrix * vec3(a_Vertex.xy, 1.0), 1.0);
}
)";

inline constexpr const char* fragmentMainSource = R"(
uniform lowp float u_Opacity;
lowp vec4 calculatePixel();
void main()
{
    gl_FragColor = calculatePixel();
    gl_FragColor.a *= u_Opacity;
}
)";

inline constexpr const char* fragmentTextureSource = R"(
varying mediump vec2 v_TexCoord;
uniform lowp vec4 u_Color;
uniform sampler2D u_Tex0;
lowp vec4 calculatePixel()
{
    return texture2D(u_Tex0, v_TexCoord) * u_Color;
}
)";

inline constexpr const char* fragmentSolidColorSource = R"(
uniform lowp vec4 u_Color;
lowp vec4 calculatePixel()
{
    return u_Color;
}
)";

// The opacity is already in the colour's alpha, as the OpenGL 1 painter puts it in its colour
// array: a shader that only passes the interpolated colour on is what llvmpipe's linear
// rasterizer runs fastest, and a multiply by u_Opacity costs filled rectangles in the window
// about a fifth more.
inline constexpr const char* fragmentVertexColorSource = R"(
varying lowp vec4 v_Color;
void main()
{
    gl_FragColor = v_Color;
}
)";

} // namespace PainterShaderSources
