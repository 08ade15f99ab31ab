/*
 * Carries out the canvas calls with GDI on one device context, turning the launcher's rectangles,
 * colours and UTF-8 text into their Win32 forms on each call. Brushes are created and deleted
 * within a call. Fonts are only borrowed from the map given to the constructor, which is held by
 * reference and must outlive the canvas.
 */
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/winapi.h>
#include <launcher/win32/win32canvas.h>

namespace launcher::win32 {
namespace {

namespace winapi = platform::winapi;

COLORREF colorOf(Color color)
{
    return RGB(color.red, color.green, color.blue);
}

RECT rectOf(const Rect& rect)
{
    return RECT{rect.L, rect.T, rect.R, rect.B};
}

} // namespace

std::wstring wideText(const std::string& text)
{
    Expected<std::wstring> wide = platform::toWide(text);
    return wide ? *wide : std::wstring();
}

// The backdrop is already blue, green, red and a spare byte per pixel, rows from the top.
void Win32Canvas::picture(const Picture& backdrop)
{
    // The cast makes the product a size_t, so it is not computed in int. A 2 by 3 picture needs 24
    // bytes; a shorter buffer would be read past its end and is not drawn.
    if(backdrop.width <= 0 || backdrop.height <= 0 ||
       backdrop.pixels.size() < static_cast<size_t>(backdrop.width) * backdrop.height * 4)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = backdrop.width;
    // A negative height tells GDI that the first row is the top one; a positive height would show
    // the picture upside down.
    info.bmiHeader.biHeight = -backdrop.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    winapi::StretchDIBits(m_dc, 0, 0, backdrop.width, backdrop.height, 0, 0, backdrop.width, backdrop.height,
                          backdrop.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void Win32Canvas::fill(const Rect& rect, Color color)
{
    HBRUSH brush = winapi::CreateSolidBrush(colorOf(color));
    RECT area = rectOf(rect);
    winapi::FillRect(m_dc, &area, brush);
    winapi::DeleteObject(brush);
}

void Win32Canvas::outline(const Rect& rect, Color color)
{
    HBRUSH brush = winapi::CreateSolidBrush(colorOf(color));
    RECT area = rectOf(rect);
    winapi::FrameRect(m_dc, &area, brush);
    winapi::DeleteObject(brush);
}

void Win32Canvas::text(const Rect& rect, const std::string& text, Color color, FontHandle font, TextAlign align,
                       TextLines lines)
{
    auto found = m_fonts.find(font);
    // An unknown handle leaves the context's present font selected, and then there is nothing to
    // restore.
    HGDIOBJ previous = found == m_fonts.end() ? nullptr : winapi::SelectObject(m_dc, found->second);
    winapi::SetBkMode(m_dc, TRANSPARENT);
    winapi::SetTextColor(m_dc, colorOf(color));
    // Without this flag "&" would underline the next character instead of being drawn.
    UINT format = DT_NOPREFIX;
    format |= align == TextAlign::Center ? DT_CENTER : align == TextAlign::Right ? DT_RIGHT : DT_LEFT;
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top of its
    // rectangle.
    format |= lines == TextLines::Single ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK;
    std::wstring wide = wideText(text);
    RECT area = rectOf(rect);
    winapi::DrawTextW(m_dc, wide.c_str(), static_cast<int>(wide.size()), &area, format);
    // Puts the earlier font back, since a GDI font should not be deleted while it is selected into
    // a context.
    if(previous)
        winapi::SelectObject(m_dc, previous);
}

} // namespace launcher::win32
