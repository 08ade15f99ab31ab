// Win32NativeServices: the WGL context on the window's device context.
#include <framework/platform/win32/win32nativeservices.h>

#include <cstring>

#include <framework/platform/win32/win32system.h>

namespace {

// wglGetProcAddress finds entry points only while a context is current and gives null for unknown
// names, so callers test the result before calling it.
template<typename Function>
Function glFunction(const char* name)
{
    // The entry points come as untyped procedures.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(wglGetProcAddress(name)));
}

} // namespace

native::Handle Win32NativeServices::getDC(native::Handle window)
{
    return toHandle(GetDC(reinterpret_cast<HWND>(window)));
}

// ReleaseDC answers 1 when the context was released; the window must be the one the context was
// taken from.
bool Win32NativeServices::releaseDC(native::Handle window, native::Handle deviceContext)
{
    return ReleaseDC(reinterpret_cast<HWND>(window), toDeviceContext(deviceContext)) == 1;
}

// Returns the index of the closest format the device offers, not necessarily an exact match, or 0
// on failure.
int Win32NativeServices::choosePixelFormat(native::Handle deviceContext)
{
    const PIXELFORMATDESCRIPTOR format = windowPixelFormat();
    return ChoosePixelFormat(toDeviceContext(deviceContext), &format);
}

bool Win32NativeServices::setPixelFormat(native::Handle deviceContext, int format)
{
    // SetPixelFormat wants a descriptor beside the index, so the chosen format is described first;
    // an index the device doesn't know fails here.
    PIXELFORMATDESCRIPTOR described{};
    if(!DescribePixelFormat(toDeviceContext(deviceContext), format, sizeof(described), &described))
        return false;
    return SetPixelFormat(toDeviceContext(deviceContext), format, &described);
}

native::Handle Win32NativeServices::createContext(native::Handle deviceContext)
{
    return toHandle(wglCreateContext(toDeviceContext(deviceContext)));
}

// Passing 0 for both handles detaches the thread's current context, as destroyGLContext does
// before deleting it.
bool Win32NativeServices::makeCurrent(native::Handle deviceContext, native::Handle context)
{
    return wglMakeCurrent(toDeviceContext(deviceContext), reinterpret_cast<HGLRC>(context));
}

bool Win32NativeServices::deleteContext(native::Handle context)
{
    return wglDeleteContext(reinterpret_cast<HGLRC>(context));
}

bool Win32NativeServices::swapBuffers(native::Handle deviceContext)
{
    return SwapBuffers(toDeviceContext(deviceContext));
}

bool Win32NativeServices::setSwapInterval(int interval)
{
    using ExtensionsString = const char*(WINAPI*)();
    using SwapInterval = BOOL(WINAPI*)(int);
    // The extension list is asked first because a non-null entry point alone doesn't prove
    // support. Without a current context there is no list and the answer is false.
    const auto extensions = glFunction<ExtensionsString>("wglGetExtensionsStringEXT");
    const char* names = extensions ? extensions() : nullptr;
    if(!names || !std::strstr(names, "WGL_EXT_swap_control"))
        return false;
    const auto swapInterval = glFunction<SwapInterval>("wglSwapIntervalEXT");
    // A driver may offer swap control and then refuse it: a failing call means none.
    return swapInterval && swapInterval(interval);
}

bool Win32NativeServices::flushCompositor()
{
    using DwmFlush = HRESULT(WINAPI*)();
    // Looked up once, on the first call, and the outcome is kept, null included. The library is
    // never freed, so the pointer stays valid.
    static const DwmFlush flush = [] {
        HMODULE library = LoadLibraryW(L"dwmapi.dll");
        return library ? reinterpret_cast<DwmFlush>(reinterpret_cast<void (*)()>(GetProcAddress(library, "DwmFlush")))
                       : nullptr;
    }();
    // DwmFlush blocks until the compositor has taken up the pending surface updates.
    return flush && SUCCEEDED(flush());
}
