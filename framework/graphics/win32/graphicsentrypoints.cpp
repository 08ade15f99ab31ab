// Loading the GL entry points of the current WGL context.
#include <framework/graphics/graphics.h>

#include <framework/core/logger.h>
#include <framework/stdext/format.h>

#include <GL/glew.h>

void Graphics::initEntryPoints()
{
    const GLenum result = glewInit();
    if(result != GLEW_OK)
        g_logger.fatal(
            stdext::format("Unable to init GLEW: %s", reinterpret_cast<const char*>(glewGetErrorString(result))));
}
