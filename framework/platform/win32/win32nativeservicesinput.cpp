// Win32NativeServices: key state, pointer capture, cursors and the clipboard.
#include <framework/platform/win32/win32nativeservices.h>

#include <algorithm>
#include <cstring>

#include <framework/platform/win32/win32system.h>

namespace {

// The largest side of a cursor picture we hand to the system.
constexpr int kLargestCursorSide = 256;

bool bitAt(const std::vector<uint8>& plane, size_t index)
{
    return plane[index / 8] & (0x80 >> (index % 8));
}

} // namespace

int16 Win32NativeServices::getKeyState(int virtualKey)
{
    return GetKeyState(virtualKey);
}

native::Handle Win32NativeServices::setCapture(native::Handle window)
{
    return toHandle(SetCapture(toWindow(window)));
}

bool Win32NativeServices::releaseCapture()
{
    return ReleaseCapture();
}

native::Handle Win32NativeServices::getCapture()
{
    return toHandle(GetCapture());
}

native::Handle Win32NativeServices::getForegroundWindow()
{
    return toHandle(GetForegroundWindow());
}

bool Win32NativeServices::getCursorPos(native::Handle window, Point& clientPos)
{
    POINT pointer{};
    if(!GetCursorPos(&pointer) || !ScreenToClient(toWindow(window), &pointer))
        return false;
    clientPos = Point(pointer.x, pointer.y);
    return true;
}

native::Handle Win32NativeServices::loadArrowCursor()
{
    return toHandle(LoadCursor(nullptr, IDC_ARROW));
}

native::Handle Win32NativeServices::createCursor(const Point& hotSpot, const Size& size,
                                                 const std::vector<uint8>& andPlane, const std::vector<uint8>& xorPlane)
{
    const int width = size.width();
    const int height = size.height();
    if(width <= 0 || height <= 0 || width > kLargestCursorSide || height > kLargestCursorSide)
        return 0;
    const size_t bits = static_cast<size_t>(width) * height;
    if(andPlane.size() * 8 < bits || xorPlane.size() * 8 < bits)
        return 0;

    // A monochrome cursor is one bitmap twice as high: the AND plane above the XOR plane, each
    // row padded to whole 16-bit words.
    const size_t stride = static_cast<size_t>((width + 15) / 16) * 2;
    std::vector<uint8> planes(stride * height * 2, 0);
    for(int y = 0; y < height; ++y) {
        for(int x = 0; x < width; ++x) {
            const size_t index = static_cast<size_t>(y) * width + x;
            const auto bit = static_cast<uint8>(0x80 >> (x % 8));
            if(bitAt(andPlane, index))
                planes[y * stride + x / 8] |= bit;
            if(bitAt(xorPlane, index))
                planes[(height + y) * stride + x / 8] |= bit;
        }
    }

    HBITMAP mask = CreateBitmap(width, height * 2, 1, 1, planes.data());
    if(!mask)
        return 0;
    ICONINFO info{};
    info.fIcon = FALSE;
    info.xHotspot = static_cast<DWORD>(std::clamp(hotSpot.x, 0, width - 1));
    info.yHotspot = static_cast<DWORD>(std::clamp(hotSpot.y, 0, height - 1));
    info.hbmMask = mask;
    HICON cursor = CreateIconIndirect(&info);
    DeleteObject(mask);
    return toHandle(cursor);
}

void Win32NativeServices::setCursor(native::Handle cursor)
{
    SetCursor(reinterpret_cast<HCURSOR>(cursor));
}

bool Win32NativeServices::destroyCursor(native::Handle cursor)
{
    return cursor && DestroyCursor(reinterpret_cast<HCURSOR>(cursor));
}

bool Win32NativeServices::openClipboard(native::Handle window)
{
    if(m_clipboardOpen || !OpenClipboard(toWindow(window)))
        return false;
    m_clipboardOpen = true;
    m_emptyPending = false;
    return true;
}

// Emptying waits for the text that replaces the old one, so that a refused copy leaves another
// program's text alone; the clipboard is emptied on closing when no text came.
bool Win32NativeServices::emptyClipboard()
{
    if(!m_clipboardOpen)
        return false;
    m_emptyPending = true;
    return true;
}

bool Win32NativeServices::setClipboardText(const std::u16string& text)
{
    // Whatever becomes of the text, the clipboard is emptied only for it.
    m_emptyPending = false;
    if(!m_clipboardOpen || text.size() > kLargestClipboardText)
        return false;
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if(!block)
        return false;
    void* units = GlobalLock(block);
    if(!units) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(units, text.c_str(), bytes);
    GlobalUnlock(block);

    EmptyClipboard();
    // The clipboard owns the block once it takes it.
    if(!SetClipboardData(CF_UNICODETEXT, block)) {
        GlobalFree(block);
        return false;
    }
    return true;
}

bool Win32NativeServices::getClipboardText(std::u16string& text)
{
    if(!m_clipboardOpen)
        return false;
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if(!block)
        return false;
    const auto* units = static_cast<const char16_t*>(GlobalLock(block));
    if(!units)
        return false;
    // Another program's block need not end in a zero: read no further than the block.
    const size_t room = GlobalSize(block) / sizeof(char16_t);
    const size_t length = std::find(units, units + room, u'\0') - units;
    const bool taken = length <= kLargestClipboardText;
    if(taken)
        text.assign(units, length);
    GlobalUnlock(block);
    return taken;
}

bool Win32NativeServices::closeClipboard()
{
    if(!m_clipboardOpen)
        return false;
    if(m_emptyPending)
        EmptyClipboard();
    m_emptyPending = false;
    m_clipboardOpen = false;
    return CloseClipboard();
}
