#pragma once

#include <functional>

#include <framework/platform/inputevent.h>
#include <framework/stdext/size.h>

namespace Fw {
enum DrawPane : int { ForegroundPane = 1, BackgroundPane = 2, BothPanes = 3 };
}

// Stands in for the user interface until it is wired into the client: no widgets exist, every
// call is noted in the placeholder log. Drawing the background pane clears the screen to black,
// which is what an empty interface shows.
class PlaceholderUIManager
{
public:
    using RenderHook = std::function<void(Fw::DrawPane)>;

    void init();
    void terminate();
    void resize(const Size& size);
    void inputEvent(const InputEvent& event);
    void render(Fw::DrawPane drawPane);

    // Test control: draws in place of the widgets, after the clear.
    void setRenderHook(RenderHook hook) { m_renderHook = std::move(hook); }

private:
    RenderHook m_renderHook;
};

extern PlaceholderUIManager g_ui;
