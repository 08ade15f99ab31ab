/*
 * Owns the root widget from init to terminate and notes the main calls in the placeholder log.
 * init makes the root and gives it both input receivers, resize fits it to the window and render
 * draws it. Calls to resize or render outside that span skip the root.
 */
#include <framework/placeholders/placeholderui.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/painter.h>
#include <framework/placeholders/placeholderlog.h>
#include <framework/platform/win32window.h>
#include <framework/stdext/cast.h>
#include <framework/ui/uirect.h>
#include <framework/ui/uiwidget.h>

PlaceholderUIManager g_ui ZX_SINGLETON_ORDER(UI);
static SingletonMark s_uiMark ZX_SINGLETON_ORDER(UI)("g_ui");

void PlaceholderUIManager::init()
{
    PlaceholderLog::record("ui.init");
    m_rootWidget = UIWidgetPtr(new UIWidget);
    m_rootWidget->setId("root");
    m_mouseReceiver = m_rootWidget;
    m_keyboardReceiver = m_rootWidget;
}

void PlaceholderUIManager::terminate()
{
    PlaceholderLog::record("ui.terminate");
    // Destroyed first, so onDestroy handlers in the tree still find the root and the receivers
    // set.
    if(m_rootWidget)
        m_rootWidget->destroy();
    m_mouseReceiver = nullptr;
    m_keyboardReceiver = nullptr;
    m_rootWidget = nullptr;
    m_draggingWidget = nullptr;
    m_hoveredWidget = nullptr;
    m_pressedWidget = nullptr;
}

void PlaceholderUIManager::resize(const Size& size)
{
    PlaceholderLog::record("ui.resize " + stdext::to_string(size));
    // The size comes from the window; the argument is only logged.
    if(m_rootWidget)
        m_rootWidget->setRect(Rect(m_rootWidget->getPosition(), g_window.getSize()));
}

void PlaceholderUIManager::inputEvent(const InputEvent& event)
{
    PlaceholderLog::record("ui.inputEvent " + std::to_string(event.type));
}

void PlaceholderUIManager::render(Fw::DrawPane drawPane)
{
    PlaceholderLog::record("ui.render " + std::to_string(static_cast<int>(drawPane)));
    // An interface without a look of its own shows black.
    if((drawPane & Fw::BackgroundPane) && g_painter)
        g_painter->clear(Color::black);
    // Drawn after the clear, which would otherwise wipe the widgets; the hook then draws over
    // both.
    if(m_rootWidget && g_painter)
        m_rootWidget->draw(m_rootWidget->getRect(), drawPane);
    if(m_renderHook)
        m_renderHook(drawPane);
}

void PlaceholderUIManager::updateHoveredWidget(bool now)
{
    ++m_hoverChecks;
}

void PlaceholderUIManager::widgetAppeared(const UIWidgetPtr& widget)
{
    // Only a widget under the mouse can change which one is hovered.
    if(uirect::contains(widget->getRect(), g_window.getMousePosition()))
        updateHoveredWidget(false);
}

void PlaceholderUIManager::widgetDisappeared(const UIWidgetPtr& widget)
{
    if(uirect::contains(widget->getRect(), g_window.getMousePosition()))
        updateHoveredWidget(false);
}
