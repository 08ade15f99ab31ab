#pragma once

#include <framework/platform/nativedefs.h>

#include <windows.h>

// The system's headers, with the conversions of handles the native services pass, and back.
inline HWND toWindow(native::Handle handle)
{
    return reinterpret_cast<HWND>(handle);
}

inline HDC toDeviceContext(native::Handle handle)
{
    return reinterpret_cast<HDC>(handle);
}

inline native::Handle toHandle(const void* handle)
{
    return reinterpret_cast<native::Handle>(handle);
}

// The client window's pixel format: double-buffered RGBA with 8 bits a channel, nothing else.
inline PIXELFORMATDESCRIPTOR windowPixelFormat()
{
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cRedBits = 8;
    format.cGreenBits = 8;
    format.cBlueBits = 8;
    format.cAlphaBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    return format;
}
