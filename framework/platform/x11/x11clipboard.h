#pragma once

#include <string>

#include <X11/Xlib.h>

// The CLIPBOARD selection: owned with a text that is served to other programs from the event
// loop, or read from its owner with a bounded wait. Texts are UTF-8.
class X11Clipboard
{
public:
    void attach(Display* display, Window window);
    void detach();

    bool own(const std::string& text, Time time);
    // False when there is no owner or the owner offers no text in time.
    bool read(std::string& text);
    // Answers requests for the owned text; true when the event belonged to the selection.
    bool handleEvent(const XEvent& event);

private:
    bool convert(Atom target, std::string& text);
    void answer(const XSelectionRequestEvent& request);

    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0;
    Atom m_utf8String = 0;
    Atom m_targets = 0;
    Atom m_text = 0;
    Atom m_incr = 0;
    Atom m_property = 0;
    bool m_owned = false;
    std::string m_ownedText;
};
