// Loading the GL entry points under GLX, or on a headless context.
#include <framework/graphics/graphics.h>

#include <framework/core/logger.h>
#include <framework/stdext/format.h>

#include <GL/glew.h>
// Last: the window-system header brings X11 macros.
#include <GL/glx.h>

void Graphics::initEntryPoints()
{
    const GLenum result = glewInit();
    // GLEW also loads the window-system entry points and reports that it found no GLX display
    // when the context is not a GLX one (a headless context); the GL entry points are loaded by
    // then, so only that case counts as success.
    const bool headless = result == GLEW_ERROR_NO_GLX_DISPLAY && !glXGetCurrentDisplay() && GLEW_VERSION_1_1;
    if(result != GLEW_OK && !headless)
        g_logger.fatal(
            stdext::format("Unable to init GLEW: %s", reinterpret_cast<const char*>(glewGetErrorString(result))));
}
