/*
 * Brings the OpenGL side up and down and decides which painter and which optional features are
 * used. init loads the entry points before it reads any GLEW flag, then creates the painters,
 * reads the limits, selects a painter and starts the texture and frame-buffer managers; terminate
 * releases those managers before the painters. The capability questions combine the feature
 * switches, GLEW's flags and m_driverLoaded as each case needs. g_painter points at the selected
 * painter, while size changes and texture removals go to both.
 */
#include <framework/graphics/graphics.h>

#include <initializer_list>

#include <GL/glew.h>

#include <framework/core/logger.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/framebuffermanager.h>
#include <framework/graphics/painterogl1.h>
#include <framework/graphics/painterogl2.h>
#include <framework/graphics/texturemanager.h>
#include <framework/platform/win32window.h>
#include <framework/stdext/format.h>
#include <framework/stdext/heap.h>

Graphics g_graphics ZX_SINGLETON_ORDER(Graphics);
static SingletonMark s_graphicsMark ZX_SINGLETON_ORDER(Graphics)("g_graphics");
std::unique_ptr<PainterOGL1> g_painterOGL1;
std::unique_ptr<PainterOGL2> g_painterOGL2;

namespace {

// Both painters keep their state while the other one is current, so a change that concerns
// painter state reaches every painter that exists.
template<typename Action>
void forEachPainter(Action action)
{
    for(PainterOGL* painter :
        {static_cast<PainterOGL*>(g_painterOGL1.get()), static_cast<PainterOGL*>(g_painterOGL2.get())}) {
        // The second pointer is null on a driver below OpenGL 2.0, and both are null before init
        // and after terminate, when the action simply runs for nobody.
        if(painter)
            action(*painter);
    }
}

std::string glString(GLenum name)
{
    // glGetString gives null when it fails, for example without a current context, and a
    // std::string must not be built from null.
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

bool hasFramebufferObjects()
{
    return GLEW_ARB_framebuffer_object || GLEW_EXT_framebuffer_object;
}

} // namespace

void Graphics::useFramebufferExtensionEntryPoints()
{
    // GLEW exposes these names as function pointers, so assigning them lets other code call the
    // unsuffixed names whichever extension supplied the functions.
    glGenFramebuffers = glGenFramebuffersEXT;
    glDeleteFramebuffers = glDeleteFramebuffersEXT;
    glBindFramebuffer = glBindFramebufferEXT;
    glFramebufferTexture2D = glFramebufferTexture2DEXT;
    glCheckFramebufferStatus = glCheckFramebufferStatusEXT;
    glGenerateMipmap = glGenerateMipmapEXT;
}

void Graphics::useBufferObjectExtensionEntryPoints()
{
    glGenBuffers = glGenBuffersARB;
    glDeleteBuffers = glDeleteBuffersARB;
    glBindBuffer = glBindBufferARB;
    glBufferData = glBufferDataARB;
}

void Graphics::readLimits()
{
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // -1 means that no limit was chosen. With a driver limit of 4096, a preset 1024 stays and a
    // preset 8192 becomes 4096. The value survives terminate, so a later init can only lower it
    // further.
    if(m_maxTextureSize == -1 || m_maxTextureSize > maxTextureSize)
        m_maxTextureSize = maxTextureSize;

    const Size display = g_window.getDisplaySize();
    // Compares with the limit just settled, not the driver's own: a limit of 1024 on a 1920 x 1080
    // display switches the caching off.
    if(m_maxTextureSize < display.width() || m_maxTextureSize < display.height())
        m_features.cacheBackbuffer = false;

    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    m_alphaBits = alphaBits;
}

void Graphics::init()
{
    g_logger.info(stdext::format("GPU %s", glString(GL_RENDERER)));
    g_logger.info(stdext::format("OpenGL %s", glString(GL_VERSION)));

    initEntryPoints();
    m_driverLoaded = true;
    // A software rasteriser's bin memory would otherwise go back to the system and be faulted in
    // again many times a frame.
    stdext::keep_freed_heap();
    // The ARB extension defines the unsuffixed names itself, so only a driver that has the EXT
    // form alone needs the redirection.
    if(GLEW_EXT_framebuffer_object && !GLEW_ARB_framebuffer_object)
        useFramebufferExtensionEntryPoints();
    // Before OpenGL 1.5 buffer objects come only under their extension's names.
    if(GLEW_ARB_vertex_buffer_object && !GLEW_VERSION_1_5)
        useBufferObjectExtensionEntryPoints();

    g_painterOGL1 = std::make_unique<PainterOGL1>();
    if(GLEW_VERSION_2_0)
        g_painterOGL2 = std::make_unique<PainterOGL2>();

    glEnable(GL_BLEND);
    // Pictures with 1 to 3 bytes per pixel have rows of any length.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    readLimits();

    m_initialized = true;
    // The result can be ignored: a preferred engine that is absent falls back to the other one,
    // and the OpenGL 1 painter has just been made.
    selectPainterEngine(m_preferredPainterEngine);
    g_textures.init();
    g_framebuffers.init();
}

void Graphics::terminate()
{
    // The managers let go of their objects while the painters still exist and m_initialized is
    // still true: a dying texture is reported through forgetTexture, and a HardwareBuffer deletes
    // its GL name only while isInitialized holds.
    g_fonts.terminate();
    g_framebuffers.terminate();
    g_textures.terminate();
    g_painterOGL2.reset();
    g_painterOGL1.reset();
    m_initialized = false;
    m_driverLoaded = false;
    g_painter = nullptr;
}

void Graphics::resize(const Size& size)
{
    m_viewportSize = size;
    forEachPainter([&](PainterOGL& painter) { painter.setResolution(size); });
}

void Graphics::forgetTexture(const Texture* texture)
{
    forEachPainter([&](PainterOGL& painter) { painter.forgetTexture(texture); });
}

Graphics::PainterEngine Graphics::pickPainterEngine(PainterEngine requested, bool hasOpenGL1, bool hasOpenGL2)
{
    // OpenGL 2 wins unless OpenGL 1 was asked for and exists. A request for OpenGL 2 when only the
    // first painter exists gives OpenGL 1, not Any.
    if(hasOpenGL2) {
        if(requested == PainterEngineAny || requested == PainterEngineOpenGL2 || !hasOpenGL1)
            return PainterEngineOpenGL2;
        return PainterEngineOpenGL1;
    }
    return hasOpenGL1 ? PainterEngineOpenGL1 : PainterEngineAny;
}

bool Graphics::selectPainterEngine(PainterEngine engine)
{
    const PainterEngine selected = pickPainterEngine(engine, g_painterOGL1 != nullptr, g_painterOGL2 != nullptr);
    Painter* painter = nullptr;
    if(selected == PainterEngineOpenGL1)
        painter = g_painterOGL1.get();
    else if(selected == PainterEngineOpenGL2)
        painter = g_painterOGL2.get();
    // pickPainterEngine names only an engine whose painter exists, so this is reached just when
    // there is none at all, as before init.
    if(!painter) {
        m_selectedPainterEngine = PainterEngineAny;
        g_logger.fatal("Neither OpenGL 1.0 nor OpenGL 2.0 painter engine is supported by your platform, "
                       "try updating your graphics drivers or your hardware and then run again.");
        return false;
    }

    m_selectedPainterEngine = selected;
    // Both painters drive the same GL context, so the outgoing one unbinds before the next one
    // binds. Selecting the current painter again skips both calls.
    if(painter != g_painter) {
        if(g_painter)
            g_painter->unbind();
        painter->bind();
        g_painter = painter;
    }
    // False can come with a working painter: asking for OpenGL 2 where only OpenGL 1 exists makes
    // OpenGL 1 current and returns false.
    return engine == PainterEngineAny || engine == selected;
}

bool Graphics::isPainterEngineAvailable(PainterEngine engine) const
{
    return (engine == PainterEngineOpenGL1 && g_painterOGL1 != nullptr) ||
           (engine == PainterEngineOpenGL2 && g_painterOGL2 != nullptr);
}

std::string Graphics::getVendor() const
{
    return glString(GL_VENDOR);
}
std::string Graphics::getRenderer() const
{
    return glString(GL_RENDERER);
}
std::string Graphics::getVersion() const
{
    return glString(GL_VERSION);
}

bool Graphics::canUseDrawArrays() const
{
    // glDrawArrays became part of OpenGL in version 1.1.
    return m_features.useDrawArrays && GLEW_VERSION_1_1;
}

bool Graphics::canUseShaders() const
{
    // Programs are made through the OpenGL 2.0 entry points, which GLEW loads only for a 2.0
    // driver; an older one that lists the extensions leaves them null.
    return m_driverLoaded && GLEW_VERSION_2_0 && GLEW_ARB_vertex_program && GLEW_ARB_vertex_shader &&
           GLEW_ARB_fragment_shader;
}

bool Graphics::canUseFBO() const
{
    return m_features.useFBO && m_driverLoaded && hasFramebufferObjects();
}
bool Graphics::canUseSmooth() const
{
    // Linear filtering belongs to every OpenGL version, so the switch alone decides.
    return m_features.useSmooth;
}
bool Graphics::canUseHardwareBuffers() const
{
    // The switch starts off, so this answers false until someone turns it on, whatever the driver
    // offers.
    return m_features.useHardwareBuffers && m_driverLoaded && GLEW_ARB_vertex_buffer_object;
}

bool Graphics::canUseNonPowerOfTwoTextures() const
{
    return m_features.useNonPowerOfTwoTextures && GLEW_ARB_texture_non_power_of_two;
}

bool Graphics::canUseMipmaps() const
{
    return m_features.useMipmaps;
}
bool Graphics::canUseHardwareMipmaps() const
{
    // glGenerateMipmap comes with the frame-buffer object extensions, which is why their flags are
    // tested here.
    return m_features.useHardwareMipmaps && m_driverLoaded && hasFramebufferObjects();
}
bool Graphics::canUseClampToEdge() const
{
    return m_features.useClampToEdge && GLEW_VERSION_1_2;
}
bool Graphics::canUseBlendFuncSeparate() const
{
    return GLEW_VERSION_1_4;
}
bool Graphics::canUseBlendEquation() const
{
    return GLEW_VERSION_1_4;
}

bool Graphics::canCacheBackbuffer() const
{
    // A back buffer without alpha bits cannot store alpha. m_alphaBits starts at 0, so the answer
    // is false until readLimits has run.
    return m_alphaBits != 0 && GLEW_VERSION_1_4 && m_features.cacheBackbuffer;
}

bool Graphics::needsScissorRefresh() const
{
    return !GLEW_VERSION_1_2;
}
