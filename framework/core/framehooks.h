#pragma once

#include <framework/platform/inputevent.h>

// A mode of the client that takes part in the frame loop above the user interface (the arena):
// it sees input and focus first, may keep a window close from going on, may own whole frames
// and draws its own layer in every drawn frame. Installed by the program's entry; without one
// the loop behaves as if no such mode existed.
class FrameHooks
{
public:
    virtual ~FrameHooks() = default;
    virtual void onFocusChange(bool focused) = 0;
    // True when the event was consumed.
    virtual bool onInputEvent(const InputEvent& event) = 0;
    // True when the close was consumed.
    virtual bool onWindowClose() = 0;
    virtual bool ownsFrame() = 0;
    virtual void poll() = 0;
    virtual void render() = 0;
};

/// The client's frame mode as the program's entry sees it. The client defines these in the
/// executable, so the engine reaches the mode without knowing it.
namespace ClientFrameMode {

/// Builds the mode; throws when it cannot, leaving nothing of it behind.
void start();
/// The running mode, or null.
FrameHooks* instance();
void shutdown();

} // namespace ClientFrameMode
