#pragma once

#include <launcher/windowbackend.h>

#include <map>

#include <windows.h>

namespace launcher::win32 {

// Draws with GDI into the device context of one paint (a back buffer).
class Win32Canvas final : public Canvas
{
public:
    Win32Canvas(HDC dc, const std::map<FontHandle, HFONT>& fonts) : m_dc(dc), m_fonts(fonts) {}

    void picture(const Picture& backdrop) override;
    void fill(const Rect& rect, Color color) override;
    void outline(const Rect& rect, Color color) override;
    void text(const Rect& rect, const std::string& text, Color color, FontHandle font, TextAlign align,
              TextLines lines) override;

private:
    HDC m_dc;
    const std::map<FontHandle, HFONT>& m_fonts;
};

// UTF-8 to the system's UTF-16 for drawing and showing; text the launcher's conversion refuses
// (see launcher/utf16.h) is shown as an empty text.
std::wstring wideText(const std::string& text);

} // namespace launcher::win32
