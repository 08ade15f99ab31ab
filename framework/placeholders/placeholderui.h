#pragma once

#include <framework/platform/inputevent.h>
#include <framework/stdext/size.h>

namespace Fw {
enum DrawPane : int { ForegroundPane = 1, BackgroundPane = 2, BothPanes = 3 };
}

// Stands in for the user interface until it is wired into the client: no widgets exist, every
// call is noted in the placeholder log.
class PlaceholderUIManager
{
public:
    void init();
    void terminate();
    void resize(const Size& size);
    void inputEvent(const InputEvent& event);
    void render(Fw::DrawPane drawPane);
};

extern PlaceholderUIManager g_ui;
