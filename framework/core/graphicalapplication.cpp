/*
 * Brings the client's parts up and down and runs the frame loop in between. Input, close and focus
 * events from the window are offered to the frame hooks before the user interface, the application
 * or Lua sees them. Each turn of the loop polls everything, draws to a visible window if the
 * background counter says a frame is due, then measures and sleeps until the next one. Both
 * counters read g_clock, so it must be updated after drawing or sleeping before they are asked
 * again.
 */
#include <framework/core/graphicalapplication.h>

#include <cstdlib>

#include <framework/core/clock.h>
#include <framework/core/framehooks.h>
#include <framework/core/logger.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/particlemanager.h>
#include <framework/graphics/texture.h>
#include <framework/graphics/texturemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uimanager.h>
#include <framework/platform/mouse.h>
#include <framework/platform/win32window.h>
#include <framework/sound/soundmanager.h>
#include <framework/stdext/time.h>

GraphicalApplication g_app ZX_SINGLETON_ORDER(App);
static SingletonMark s_appMark ZX_SINGLETON_ORDER(App)("g_app");

GraphicalApplication::GraphicalApplication() : m_window(&g_window) {}

void GraphicalApplication::init(std::vector<std::string>& args)
{
    m_backgroundFrameCounter.setMaxFps(kDefaultPaneFps);
    m_foregroundFrameCounter.setMaxFps(kDefaultPaneFps);
    g_logger.setFatalErrorHook([this](const std::string& message) { m_window->displayFatalError(message); });

    Application::init(args);

    m_window->init();
    m_window->hide();
    installWindowCallbacks();
    g_mouse.init();

    if(const char* tracePath = std::getenv("ZORVANE_FRAME_TRACE"))
        m_frameTrace.prepare(tracePath);

    g_ui.init();
    g_graphics.init();
    // Graphics and the user interface get their first size here, without waiting for a resize
    // event; this also creates the foreground cache where the backbuffer can be cached.
    handleResize(m_window->getSize());
    g_sounds.init();
}

void GraphicalApplication::installWindowCallbacks()
{
    m_window->setOnResize([this](const Size& size) { handleResize(size); });
    m_window->setOnInputEvent([this](const InputEvent& event) { handleInputEvent(event); });
    m_window->setOnClose([this] { handleClose(); });
    m_window->setOnFocusChange([this](bool focused) { handleFocusChange(focused); });
}

void GraphicalApplication::deinit()
{
    // Dropped before the window is hidden, so a loss of focus caused by hiding it no longer calls
    // into Lua.
    m_window->setOnFocusChange(nullptr);
    m_window->hide();
    Application::deinit();
}

void GraphicalApplication::terminate()
{
    g_particles.terminate();
    g_ui.terminate();
    Application::terminate();
    // Stays false until graphics and the window are gone as well.
    m_terminated = false;
    g_sounds.terminate();
    g_mouse.terminate();
    m_frameTrace.write();
    // The cache is a texture, so it is let go before graphics is shut down.
    m_foregroundCache.reset();
    g_graphics.terminate();
    m_window->terminate();
    m_terminated = true;
}

void GraphicalApplication::run()
{
    m_running = true;
    g_clock.update();
    poll();
    g_clock.update();
    m_window->show();
    poll();
    g_clock.update();

    g_lua.callGlobalField("g_app", "onRun");

    while(!m_stopping)
        frameLoopTurn();

    m_running = false;
    m_stopping = false;
}

void GraphicalApplication::poll()
{
    g_sounds.poll();
    m_window->poll();
    g_particles.poll();
    g_textures.poll();
    Application::poll();
    if(m_frameHooks)
        m_frameHooks->poll();
}

void GraphicalApplication::close()
{
    m_onInputEvent = true;
    Application::close();
    m_onInputEvent = false;
}

void GraphicalApplication::frameLoopTurn()
{
    poll();

    // A hidden window is polled but not drawn, unless the variable is set. The clock has to move
    // here too, since the return skips the update below.
    if(!m_window->isVisible() && !std::getenv("PLAYER_SUBPIXEL_TRACE")) {
        stdext::millisleep(kHiddenSleepMillis);
        g_clock.update();
        return;
    }

    if(m_backgroundFrameCounter.canRender())
        drawFrame();

    g_clock.update();
    if(m_backgroundFrameCounter.update())
        g_lua.callGlobalField("g_app", "onFps", m_backgroundFrameCounter.getFps());
    m_foregroundFrameCounter.update();

    // If 4000 of a 16666 interval have passed, the loop sleeps 12666. A late frame gives a
    // negative value and an unlimited rate gives 0, so neither sleeps.
    const int32 remaining = m_backgroundFrameCounter.remainingTicks();
    if(remaining >= kMinSleepMicros) {
        stdext::microsleep(remaining);
        g_clock.update();
    }
}

void GraphicalApplication::handleResize(const Size& size)
{
    m_onInputEvent = true;
    g_graphics.resize(size);
    g_ui.resize(size);
    m_onInputEvent = false;

    // The cached image is drawn over the background at screen size, so a resize needs a new
    // texture. m_mustRepaint keeps it from being shown before the foreground has been drawn into
    // it.
    if(g_graphics.canCacheBackbuffer()) {
        TexturePtr cache = stdext::make_shared_object<Texture>(size);
        cache->setUpsideDown(true);
        m_foregroundCache = cache;
    }
    m_mustRepaint = true;
}

void GraphicalApplication::handleInputEvent(const InputEvent& event)
{
    m_onInputEvent = true;
    // An event the hooks consume does not reach the user interface.
    if(!m_frameHooks || !m_frameHooks->onInputEvent(event))
        g_ui.inputEvent(event);
    m_onInputEvent = false;
}

void GraphicalApplication::handleClose()
{
    if(m_frameHooks && m_frameHooks->onWindowClose())
        return;
    close();
}

void GraphicalApplication::handleFocusChange(bool focused)
{
    m_onInputEvent = true;
    if(m_frameHooks)
        m_frameHooks->onFocusChange(focused);
    g_lua.callGlobalField("g_window", "onFocusChange", focused);
    m_onInputEvent = false;
}

int GraphicalApplication::WindowSurface::queryRefreshRate()
{
    return m_app.m_window->queryRefreshRate();
}

bool GraphicalApplication::WindowSurface::waitDisplayFlush()
{
    return m_app.m_window->waitDisplayFlush();
}

void GraphicalApplication::WindowSurface::setVerticalSync(bool enable)
{
    m_app.m_window->setVerticalSync(enable);
}
