#pragma once

#include <memory>
#include <string>

#include <framework/graphics/declarations.h>
#include <framework/stdext/size.h>

// The client's view of the OpenGL device: loads the entry points, answers which optional GL
// features the graphics code may use, creates the painters and selects the current one.
class Graphics
{
public:
    enum PainterEngine : int { PainterEngineAny = 0, PainterEngineOpenGL1 = 1, PainterEngineOpenGL2 = 2 };

    // What the graphics code may use when the driver offers it. The client keeps the
    // defaults for the whole run; tests turn switches off to reach the other paths.
    struct FeatureSwitches
    {
        bool useDrawArrays = true;
        bool useFBO = true;
        bool useHardwareBuffers = false;
        bool useSmooth = true;
        bool useNonPowerOfTwoTextures = true;
        bool useMipmaps = true;
        bool useHardwareMipmaps = true;
        bool useClampToEdge = true;
        bool cacheBackbuffer = true;
    };

    // Needs the window's GL context current.
    void init();
    void terminate();
    void resize(const Size& size);
    // Called as a texture is destroyed: no painter, current or not, holds it any longer.
    void forgetTexture(const Texture* texture);

    // Makes the painter of the engine current; false when that engine is not the one selected.
    bool selectPainterEngine(PainterEngine engine);
    bool isPainterEngineAvailable(PainterEngine engine) const;
    PainterEngine getPainterEngine() const { return m_selectedPainterEngine; }
    // The engine that a request selects when the given painters exist; Any when none does.
    static PainterEngine pickPainterEngine(PainterEngine requested, bool hasOpenGL1, bool hasOpenGL2);
    void setPreferredPainterEngine(PainterEngine engine) { m_preferredPainterEngine = engine; }

    Size getViewportSize() const { return m_viewportSize; }
    int getMaxTextureSize() const { return m_maxTextureSize; }
    // init only lowers the maximum texture size to the driver's, so a smaller one set before
    // init stays (tests use it).
    void setMaxTextureSize(int size) { m_maxTextureSize = size; }
    int getAlphaBits() const { return m_alphaBits; }
    bool isInitialized() const { return m_initialized; }

    std::string getVendor() const;
    std::string getRenderer() const;
    std::string getVersion() const;

    bool shouldUseShaders() const { return m_shouldUseShaders; }
    void setShouldUseShaders(bool useShaders) { m_shouldUseShaders = useShaders; }

    bool canUseDrawArrays() const;
    bool canUseShaders() const;
    bool canUseFBO() const;
    bool canUseSmooth() const;
    bool canUseHardwareBuffers() const;
    bool canUseNonPowerOfTwoTextures() const;
    bool canUseMipmaps() const;
    bool canUseHardwareMipmaps() const;
    bool canUseClampToEdge() const;
    bool canUseBlendFuncSeparate() const;
    bool canUseBlendEquation() const;
    bool canCacheBackbuffer() const;
    bool needsScissorRefresh() const;

    FeatureSwitches& featureSwitches() { return m_features; }

private:
    static void initEntryPoints();
    static void useFramebufferExtensionEntryPoints();
    static void useBufferObjectExtensionEntryPoints();
    void readLimits();

    Size m_viewportSize;
    int m_maxTextureSize = -1;
    int m_alphaBits = 0;
    bool m_initialized = false;
    // GLEW's flags outlive the context they were read from; the questions that lead to making
    // GL objects answer no outside init..terminate, when no context may be current.
    bool m_driverLoaded = false;
    FeatureSwitches m_features;
    bool m_shouldUseShaders = true;
    PainterEngine m_preferredPainterEngine = PainterEngineAny;
    PainterEngine m_selectedPainterEngine = PainterEngineAny;
};

extern Graphics g_graphics;
// The painters, made by init and destroyed by terminate: the fixed-function one always, the
// shader one when the driver offers OpenGL 2.0.
extern std::unique_ptr<PainterOGL1> g_painterOGL1;
extern std::unique_ptr<PainterOGL2> g_painterOGL2;
