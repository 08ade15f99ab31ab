#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <framework/platform/nativeservices.h>

#include <X11/Xlib.h>

// The CLIPBOARD selection: owned with a text that is served to other programs from the event
// loop, or read from its owner with a bounded wait. Texts larger than one request go both ways
// in pieces (the incremental transfer). Texts are UTF-8.
class X11Clipboard
{
public:
    // The largest text served or read; a larger copy is refused and leaves the selection alone.
    static constexpr size_t kLargestText = NativeServices::kLargestClipboardText;

    void attach(Display* display, Window window);
    void detach();

    // False when the text is refused or the selection cannot be taken.
    bool own(const std::string& text, Time time);
    // False when there is no owner or the owner offers no text in time.
    bool read(std::string& text);
    // Answers requests for the owned text; true when the event belonged to the selection.
    bool handleEvent(const XEvent& event);

private:
    // An incremental transfer being served: the requestor deletes the property to ask for the
    // next piece; an empty piece ends it.
    struct Transfer
    {
        Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::string data;
        size_t sent = 0;
        std::chrono::steady_clock::time_point lastActivity;
    };

    bool convert(Atom target, std::string& text);
    bool waitForEvent(int type, Atom property, XEvent& event);
    bool readIncrementally(std::string& text);
    void answer(const XSelectionRequestEvent& request);
    bool serve(Window requestor, Atom property, Atom type, std::string data);
    bool continueTransfer(const XPropertyEvent& event);
    void dropStaleTransfers();
    void stopWatching(Window requestor);

    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0;
    Atom m_utf8String = 0;
    Atom m_targets = 0;
    Atom m_text = 0;
    Atom m_incr = 0;
    Atom m_property = 0;
    // Pieces are kept well inside the server's largest request.
    size_t m_pieceSize = 0;
    bool m_owned = false;
    std::string m_ownedText;
    std::vector<Transfer> m_transfers;
};
