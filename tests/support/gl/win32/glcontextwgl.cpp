// The test GL context on Windows: a hidden window of its own with a WGL context. Its back buffer
// is the frame buffer the tests draw into and read from; nothing is ever shown.
#include <tests/support/glcontext.h>

#include <framework/platform/win32/win32system.h>

namespace test {

namespace {

constexpr wchar_t kClassName[] = L"ZorvanexTestGl";

bool registerWindowClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered;
}

} // namespace

GlContext::GlContext(int width, int height) : m_width(width), m_height(height)
{
    if(!registerWindowClass()) {
        m_error = "the window class could not be registered";
        return;
    }
    // A frameless window is all client area, and unlike a framed one it is not cut to the screen.
    HWND window = CreateWindowW(kClassName, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if(!window) {
        m_error = "the window could not be created";
        return;
    }
    m_display = window;
    HDC deviceContext = GetDC(window);
    m_surface = deviceContext;

    // The client window's own format.
    const PIXELFORMATDESCRIPTOR format = windowPixelFormat();
    const int chosen = deviceContext ? ChoosePixelFormat(deviceContext, &format) : 0;
    if(!chosen || !SetPixelFormat(deviceContext, chosen, &format)) {
        m_error = "no RGBA pixel format";
        return;
    }
    HGLRC context = wglCreateContext(deviceContext);
    if(!context) {
        m_error = "context creation failed";
        return;
    }
    if(!wglMakeCurrent(deviceContext, context)) {
        wglDeleteContext(context);
        m_error = "the context could not be made current";
        return;
    }
    m_context = context;
    clearSurface();
}

GlContext::~GlContext()
{
    if(m_context) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(m_context));
    }
    if(m_surface)
        ReleaseDC(static_cast<HWND>(m_display), static_cast<HDC>(m_surface));
    if(m_display)
        DestroyWindow(static_cast<HWND>(m_display));
}

} // namespace test
