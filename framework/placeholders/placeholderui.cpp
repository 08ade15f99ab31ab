#include <framework/placeholders/placeholderui.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/painter.h>
#include <framework/placeholders/placeholderlog.h>
#include <framework/stdext/cast.h>

PlaceholderUIManager g_ui ZX_SINGLETON_ORDER(UI);
static SingletonMark s_uiMark ZX_SINGLETON_ORDER(UI)("g_ui");

void PlaceholderUIManager::init()
{
    PlaceholderLog::record("ui.init");
}

void PlaceholderUIManager::terminate()
{
    PlaceholderLog::record("ui.terminate");
}

void PlaceholderUIManager::resize(const Size& size)
{
    PlaceholderLog::record("ui.resize " + stdext::to_string(size));
}

void PlaceholderUIManager::inputEvent(const InputEvent& event)
{
    PlaceholderLog::record("ui.inputEvent " + std::to_string(event.type));
}

void PlaceholderUIManager::render(Fw::DrawPane drawPane)
{
    PlaceholderLog::record("ui.render " + std::to_string(static_cast<int>(drawPane)));
    if((drawPane & Fw::BackgroundPane) && g_painter)
        g_painter->clear(Color::black);
    if(m_renderHook)
        m_renderHook(drawPane);
}
