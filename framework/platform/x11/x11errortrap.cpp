/*
 * Sends X errors through one process-wide handler that logs them or, while a trap exists, only
 * keeps the latest code in file-level state, so traps cannot be nested.
 */
#include <framework/core/logger.h>
#include <framework/stdext/format.h>

#include <framework/platform/x11/x11errortrap.h>

namespace {

bool s_trapping = false;
int s_trappedError = 0;

int onXError(Display* display, XErrorEvent* event)
{
    if(s_trapping) {
        s_trappedError = event->error_code;
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof(text));
    g_logger.warning(stdext::format("X error: %s (request %d.%d)", text, static_cast<int>(event->request_code),
                                    static_cast<int>(event->minor_code)));
    return 0;
}

} // namespace

void installX11ErrorHandler()
{
    XSetErrorHandler(onXError);
}

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display)
{
    // Errors of earlier requests are delivered here, while they still go to the log, so they are
    // not blamed on the trapped one.
    XSync(m_display, False);
    s_trappedError = 0;
    s_trapping = true;
}

X11ErrorTrap::~X11ErrorTrap()
{
    s_trapping = false;
}

bool X11ErrorTrap::failed()
{
    XSync(m_display, False);
    return s_trappedError != 0;
}
