// The test GL context on Linux: Mesa's surfaceless EGL platform with a pbuffer.
#include <tests/support/glcontext.h>

#include <GL/glew.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace test {

// Each failure sets m_error and returns with m_context still null, so isValid() is false. The
// display and surface are stored as soon as they exist, which lets the destructor free a
// half-built context.
GlContext::GlContext(int width, int height) : m_width(width), m_height(height)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if(!getPlatformDisplay) {
        m_error = "eglGetPlatformDisplayEXT is missing";
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if(display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        m_error = "no surfaceless EGL display";
        return;
    }
    // Stored only once initialised, so the destructor never terminates a display that failed to
    // start.
    m_display = display;

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The call can succeed with no match, hence the check of the count. The API must be bound
    // before eglCreateContext, because EGL starts out with OpenGL ES.
    if(!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1 ||
       !eglBindAPI(EGL_OPENGL_API)) {
        m_error = "no RGBA pbuffer configuration for desktop GL";
        return;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if(surface == EGL_NO_SURFACE) {
        m_error = "pbuffer creation failed";
        return;
    }
    m_surface = surface;
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if(context == EGL_NO_CONTEXT) {
        m_error = "context creation failed";
        return;
    }
    if(!eglMakeCurrent(display, surface, surface, context)) {
        // m_context is not set yet, so the destructor would not free this context.
        eglDestroyContext(display, context);
        m_error = "the context could not be made current";
        return;
    }
    m_context = context;
    // Needs the context to be current.
    clearSurface();
}

GlContext::~GlContext()
{
    if(!m_display)
        return;
    // Released first, because EGL puts off destroying a context or surface that is still current.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if(m_context)
        eglDestroyContext(m_display, m_context);
    if(m_surface)
        eglDestroySurface(m_display, m_surface);
    eglTerminate(m_display);
    // Drops the thread's remaining EGL state, the bound API included.
    eglReleaseThread();
}

} // namespace test
