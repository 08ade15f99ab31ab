// X11NativeServices: the GLX context on the window.
#include <framework/platform/x11/x11errortrap.h>
#include <framework/platform/x11/x11nativeservices.h>

#include <string>

using namespace native;

int X11NativeServices::choosePixelFormat(Handle deviceContext)
{
    // There is a single format, number 1, which stands for m_fbConfig; 0 means failure.
    return m_fbConfig && toWindow(deviceContext) == m_window ? 1 : 0;
}

bool X11NativeServices::setPixelFormat(Handle deviceContext, int format)
{
    // The visual was fixed when the window was made.
    return format == 1 && m_fbConfig && toWindow(deviceContext) == m_window;
}

Handle X11NativeServices::createContext(Handle deviceContext)
{
    if(!m_fbConfig || toWindow(deviceContext) != m_window)
        return 0;
    // Xlib's default error handler ends the process, so the trap has to be in place before the
    // context is requested.
    X11ErrorTrap trap(m_display);
    // A legacy context: every profile the driver offers, as the system's own context creation.
    const GLXContext context = glXCreateNewContext(m_display, m_fbConfig, GLX_RGBA_TYPE, nullptr, True);
    // The client side can hand back a context that the server refused, so both signs are checked
    // and such an object is destroyed before failing.
    if(trap.failed() || !context) {
        if(context)
            glXDestroyContext(m_display, context);
        return 0;
    }
    return reinterpret_cast<Handle>(context);
}

bool X11NativeServices::makeCurrent(Handle deviceContext, Handle context)
{
    if(!m_display)
        return false;
    // A null context detaches the current one; the device context is ignored in that case.
    if(!context)
        return glXMakeCurrent(m_display, None, nullptr);
    return glXMakeCurrent(m_display, toWindow(deviceContext), reinterpret_cast<GLXContext>(context));
}

bool X11NativeServices::deleteContext(Handle context)
{
    if(!m_display || !context)
        return false;
    glXDestroyContext(m_display, reinterpret_cast<GLXContext>(context));
    // GLX returns no result for the destruction, so true means that the call was made.
    return true;
}

bool X11NativeServices::swapBuffers(Handle deviceContext)
{
    if(!m_display || toWindow(deviceContext) != m_window || !m_window)
        return false;
    glXSwapBuffers(m_display, toWindow(deviceContext));
    return true;
}

bool X11NativeServices::setSwapInterval(int interval)
{
    if(!m_display || !m_window)
        return false;
    const char* extensions = glXQueryExtensionsString(m_display, m_screen);
    // The query may return null, from which a std::string must not be built.
    const std::string available = extensions ? extensions : "";

    // Some servers advertise swap control and then refuse it: a failing call means none.
    if(available.find("GLX_EXT_swap_control") != std::string::npos) {
        using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
        // A non-null address does not prove support, which is why the extension list is searched
        // first.
        const auto swapInterval = reinterpret_cast<SwapIntervalExt>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if(swapInterval) {
            X11ErrorTrap trap(m_display);
            swapInterval(m_display, m_window, interval);
            // A refusal ends the attempt here. The MESA call below is reached when the EXT
            // extension is not listed or has no entry point.
            return !trap.failed();
        }
    }
    if(available.find("GLX_MESA_swap_control") != std::string::npos) {
        using SwapIntervalMesa = int (*)(unsigned int);
        const auto swapInterval = reinterpret_cast<SwapIntervalMesa>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if(swapInterval) {
            X11ErrorTrap trap(m_display);
            // This variant takes no drawable and works on the current context, so makeCurrent has
            // to come first; a nonzero result is an error.
            const int result = swapInterval(static_cast<unsigned int>(interval));
            return !trap.failed() && result == 0;
        }
    }
    return false;
}
