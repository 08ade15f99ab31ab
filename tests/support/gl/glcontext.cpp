/*
 * Clears the test surface and reads single pixels back.
 */
#include <tests/support/glcontext.h>

#include <GL/glew.h>

namespace test {

void GlContext::clearSurface()
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

std::array<uint8, 4> GlContext::pixel(int x, int y, int targetHeight)
{
    std::array<uint8, 4> rgba{};
    glFinish();
    // GL counts rows from the bottom: at height 600, y = 0 reads row 599.
    glReadPixels(x, targetHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace test
