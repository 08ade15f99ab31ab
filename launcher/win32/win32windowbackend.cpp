/*
 * Runs the launcher window on Win32 and turns its messages into calls on the WindowEvents given to
 * createWindow. A message goes from run() to windowProcedure, which finds the object in the
 * window's user data, and on to handle(). Both the window and its buttons are painted through a
 * BackBuffer and a Win32Canvas that gets the fonts in m_fonts. createWindow has to succeed before
 * createButton, because the buttons are children of m_window. That handle is set while the window
 * is being created and cleared on WM_DESTROY, which also ends run().
 */
#include <launcher/platform/win32/apartment.h>
#include <launcher/platform/win32/winapi.h>
#include <launcher/win32/win32canvas.h>
#include <launcher/win32/win32font.h>
#include <launcher/win32/win32windowbackend.h>

#include <iostream>

namespace launcher::win32 {
namespace {

namespace winapi = platform::winapi;

constexpr const wchar_t* s_className = L"MordunZorvaneLauncherWindow";
constexpr const wchar_t* s_boxTitle = L"Zorvanex Launcher";
// WM_APP starts the range kept for an application's own messages, so this number meets no message
// of the system or of a standard control.
constexpr UINT s_posted = WM_APP + 1;

Rect rectOf(const RECT& rect)
{
    return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

// One paint into a back buffer the size of area, copied to dc at its end.
class BackBuffer
{
public:
    // Members are initialised in the order of their declaration, and m_previous is the result of
    // selecting m_bitmap into m_memory. The two must therefore stay declared before it.
    BackBuffer(HDC dc, int width, int height)
        : m_dc(dc), m_width(width), m_height(height), m_memory(winapi::CreateCompatibleDC(dc)),
          m_bitmap(winapi::CreateCompatibleBitmap(dc, width, height)),
          m_previous(winapi::SelectObject(m_memory, m_bitmap))
    {}
    // The copy comes first, while the bitmap is still selected. Then the previous bitmap goes back
    // in, because GDI does not delete a bitmap that is selected into a context.
    ~BackBuffer()
    {
        winapi::BitBlt(m_dc, 0, 0, m_width, m_height, m_memory, 0, 0, SRCCOPY);
        winapi::SelectObject(m_memory, m_previous);
        winapi::DeleteObject(m_bitmap);
        winapi::DeleteDC(m_memory);
    }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;
    HDC dc() const { return m_memory; }

private:
    HDC m_dc;
    int m_width;
    int m_height;
    HDC m_memory;
    HBITMAP m_bitmap;
    HGDIOBJ m_previous;
};

} // namespace

Win32WindowBackend::Win32WindowBackend() : m_instance(::GetModuleHandleW(nullptr)) {}

// The window goes first: a class cannot be unregistered while a window of it exists. After
// destroy() or a WM_DESTROY m_window is already null, so the window is not destroyed twice.
Win32WindowBackend::~Win32WindowBackend()
{
    if(m_window)
        winapi::DestroyWindow(m_window);
    for(auto& font : m_fonts)
        winapi::DeleteObject(font.second);
    if(m_registered)
        winapi::UnregisterClassW(s_className, m_instance);
    if(m_background)
        winapi::DeleteObject(m_background);
}

launcher::Status Win32WindowBackend::createWindow(const std::string& title, int width, int height, WindowEvents& events)
{
    // Older systems have no per-monitor awareness: they scale the window themselves.
    if(winapi::SetProcessDpiAwarenessContext.available())
        winapi::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // Set before CreateWindowExW, which calls windowProcedure before it returns; with no events
    // there, messages get only the default handling. The object behind events must live as long as
    // messages can arrive.
    m_events = &events;
    m_background = winapi::CreateSolidBrush(RGB(0x0D, 0x0A, 0x15));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Win32WindowBackend::windowProcedure;
    windowClass.hInstance = m_instance;
    windowClass.hCursor = winapi::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = winapi::LoadIconW(m_instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hbrBackground = m_background;
    windowClass.lpszClassName = s_className;
    if(!winapi::RegisterClassExW(&windowClass))
        return fail("window class could not be registered");
    // Remembered apart from m_window, so that the destructor unregisters the class even when
    // creating the window fails below.
    m_registered = true;
    // Without WS_VISIBLE the window stays hidden until show(), which leaves time to size it and
    // add the buttons. The last argument, this, comes back in WM_NCCREATE.
    m_window = winapi::CreateWindowExW(0, s_className, wideText(title).c_str(), WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                       0, 0, width, height, nullptr, nullptr, m_instance, this);
    if(!m_window)
        return fail("launcher window could not be created");
    return std::nullopt;
}

launcher::Status Win32WindowBackend::createButton(int id, const std::string& text)
{
    // The button starts as 1 x 1 at the origin, and moveButton gives it its real place. For a
    // child window the menu argument is the control's id, which returns in WM_COMMAND and as CtlID
    // in WM_DRAWITEM.
    HWND button = winapi::CreateWindowExW(0, L"BUTTON", wideText(text).c_str(),
                                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 1, 1, m_window,
                                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), m_instance, nullptr);
    if(!button)
        return fail("launcher button could not be created");
    m_buttons[id] = button;
    return std::nullopt;
}

int Win32WindowBackend::windowDpi()
{
    // Older systems have no DPI of a window's own: 0 stands for the default.
    if(!m_window || !winapi::GetDpiForWindow.available())
        return 0;
    return static_cast<int>(winapi::GetDpiForWindow(m_window));
}

Rect Win32WindowBackend::workArea()
{
    // GetMonitorInfoW fails unless cbSize is filled in.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = winapi::MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST);
    if(monitor && winapi::GetMonitorInfoW(monitor, &info))
        return rectOf(info.rcWork);
    RECT area{};
    // The fallback is the primary monitor's work area; if this call fails too, the result is an
    // empty rectangle at 0, 0.
    winapi::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return rectOf(area);
}

void Win32WindowBackend::setWindowPos(const Rect& rect)
{
    // The flags keep the window's place in the Z order and do not activate it, so a resize takes
    // no focus from another program.
    winapi::SetWindowPos(m_window, nullptr, rect.L, rect.T, rect.width(), rect.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowBackend::moveButton(int id, const Rect& rect)
{
    if(HWND button = handleOf(id))
        winapi::MoveWindow(button, rect.L, rect.T, rect.width(), rect.height(), TRUE);
}

void Win32WindowBackend::setText(int id, const std::string& text)
{
    if(HWND window = handleOf(id))
        winapi::SetWindowTextW(window, wideText(text).c_str());
}

void Win32WindowBackend::enable(int id, bool enabled)
{
    if(HWND window = handleOf(id))
        winapi::EnableWindow(window, enabled);
}

void Win32WindowBackend::hide(int id)
{
    if(HWND window = handleOf(id))
        winapi::ShowWindow(window, SW_HIDE);
}

void Win32WindowBackend::show()
{
    winapi::ShowWindow(m_window, SW_SHOW);
    // Sends the pending WM_PAINT at once, so the window has its content before the message loop
    // gets to it.
    winapi::UpdateWindow(m_window);
}

void Win32WindowBackend::invalidate(int id)
{
    if(HWND window = handleOf(id))
        winapi::InvalidateRect(window, nullptr, FALSE);
}

// Handles count up from 1 and are not reused, which leaves 0 free to mean failure. The map owns
// the HFONT until deleteFont or the destructor deletes it.
FontHandle Win32WindowBackend::createFont(const std::string& face, int height, int weight)
{
    HFONT font = createWindowFont(face, height, weight);
    if(!font)
        return 0;
    FontHandle handle = m_nextFont++;
    m_fonts[handle] = font;
    return handle;
}

// A handle that is unknown, already deleted or 0 is ignored.
void Win32WindowBackend::deleteFont(FontHandle font)
{
    auto found = m_fonts.find(font);
    if(found == m_fonts.end())
        return;
    winapi::DeleteObject(found->second);
    m_fonts.erase(found);
}

void Win32WindowBackend::minimize()
{
    winapi::ShowWindow(m_window, SW_MINIMIZE);
}

// DestroyWindow delivers WM_DESTROY before it returns, so m_window is null afterwards and a second
// call does nothing.
void Win32WindowBackend::destroy()
{
    if(m_window)
        winapi::DestroyWindow(m_window);
}

void Win32WindowBackend::openURL(const std::string& address)
{
    // No owner window: the shell's own boxes then belong to no window of another thread.
    platform::runInApartment([wide = wideText(address)] {
        winapi::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    });
}

void Win32WindowBackend::messageBox(const std::string& text)
{
    // Also for a caller that redirected standard error, as the command line's operations do.
    std::cerr << "Zorvanex Launcher: " << text << std::endl;
    // Before the window exists and after it is gone, m_window is null and the box simply has no
    // owner.
    winapi::MessageBoxW(m_window, wideText(text).c_str(), s_boxTitle, MB_OK | MB_ICONERROR);
}

// Reads m_window just once, so the test and the call use the same handle even if the window thread
// clears it in between.
void Win32WindowBackend::post()
{
    // Once the window is gone there is no one to wake; a null window would post to this thread.
    if(HWND window = m_window.load())
        winapi::PostMessageW(window, s_posted, 0, 0);
}

void Win32WindowBackend::run()
{
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop on
    // both.
    MSG message{};
    while(winapi::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Enter presses the focused button, as the space bar does; the dialog manager would send
        // its OK command instead, which no button answers.
        if(m_window && message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
           winapi::GetParent(message.hwnd) == m_window) {
            // BM_CLICK makes the button send BN_CLICKED to its parent, so Enter reaches command()
            // by the same path as a mouse click.
            winapi::SendMessageW(message.hwnd, BM_CLICK, 0, 0);
            continue;
        }
        // Tab moves the focus between the buttons.
        if(m_window && winapi::IsDialogMessageW(m_window, &message))
            continue;
        winapi::TranslateMessage(&message);
        winapi::DispatchMessageW(&message);
    }
}

// Gives null for an id without a button, and for the main window when it does not exist; callers
// test for null and then do nothing.
HWND Win32WindowBackend::handleOf(int id) const
{
    if(id == mainWindow)
        return m_window;
    auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second;
}

LRESULT CALLBACK Win32WindowBackend::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE carries the pointer given to CreateWindowExW. Storing it here, together with
    // m_window, makes both usable by the messages that follow during creation. The message then
    // goes on to the default handler, whose nonzero result lets creation continue.
    if(message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        winapi::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<Win32WindowBackend*>(create->lpCreateParams)->m_window = window;
    }
    // A message can arrive before WM_NCCREATE; the user data is then still 0 and the default
    // handler answers.
    auto* self = reinterpret_cast<Win32WindowBackend*>(winapi::GetWindowLongPtrW(window, GWLP_USERDATA));
    if(!self || !self->m_events)
        return winapi::DefWindowProcW(window, message, wParam, lParam);
    return self->handle(window, message, wParam, lParam);
}

LRESULT Win32WindowBackend::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch(message) {
    case WM_PAINT: paintWindow(); return 0;
    // Claims the background is erased. The back buffer covers the whole client area, and erasing
    // it first would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_DRAWITEM: drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_NCHITTEST: {
        // The two halves are signed screen coordinates. On a monitor left of the primary one, x =
        // -100 arrives as 65436, and the cast to short makes it -100 again.
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        winapi::ScreenToClient(window, &point);
        // For HTCAPTION the system drags the window itself, as if by a title bar, which a popup
        // window lacks.
        return m_events->hitTest(point.x, point.y) == HitArea::Caption ? HTCAPTION : HTCLIENT;
    }
    case WM_COMMAND:
        // The high word holds the notification code and the low word the button's id; other
        // notifications end here.
        if(HIWORD(wParam) == BN_CLICKED)
            m_events->command(LOWORD(wParam));
        return 0;
    // Does not reach the default handler, which would destroy the window: the window logic
    // decides, and ends it through destroy().
    case WM_CLOSE: m_events->closeRequested(); return 0;
    // Only the suggested position is passed on, not the suggested size, so the window keeps its
    // size until the logic sets another.
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        m_events->dpiChanged(HIWORD(wParam), suggested->left, suggested->top);
        return 0;
    }
    case s_posted: m_events->posted(); return 0;
    case WM_DESTROY:
        // Cleared first, so that post() on another thread finds no window from here on; the quit
        // message then ends run().
        m_window = nullptr;
        winapi::PostQuitMessage(0);
        return 0;
    default: return winapi::DefWindowProcW(window, message, wParam, lParam);
    }
}

void Win32WindowBackend::paintWindow()
{
    PAINTSTRUCT paint{};
    // BeginPaint also validates the update region; without it the system would keep sending
    // WM_PAINT.
    HDC dc = winapi::BeginPaint(m_window, &paint);
    RECT client{};
    winapi::GetClientRect(m_window, &client);
    {
        // The inner block ends before EndPaint because the buffer's destructor does the copy, and
        // dc is valid only until then.
        BackBuffer buffer(dc, client.right, client.bottom);
        Win32Canvas canvas(buffer.dc(), m_fonts);
        m_events->paint(canvas);
    }
    winapi::EndPaint(m_window, &paint);
}

void Win32WindowBackend::drawItem(const DRAWITEMSTRUCT& item)
{
    ButtonState state;
    state.selected = (item.itemState & ODS_SELECTED) != 0;
    state.disabled = (item.itemState & ODS_DISABLED) != 0;
    state.focused = (item.itemState & ODS_FOCUS) != 0;
    // Moved to the origin, as each button has its own coordinates: an item from 5, 5 to 105, 35
    // becomes 0, 0, 100, 30.
    const Rect bounds{0, 0, item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top};
    // Declared before the canvas, so it is destroyed after it and copies the finished drawing
    // while item.hDC is still valid.
    BackBuffer buffer(item.hDC, bounds.width(), bounds.height());
    Win32Canvas canvas(buffer.dc(), m_fonts);
    m_events->drawButton(static_cast<int>(item.CtlID), state, bounds, canvas);
}

} // namespace launcher::win32

namespace launcher {

std::unique_ptr<WindowBackend> makeWindowBackend()
{
    return std::make_unique<win32::Win32WindowBackend>();
}

} // namespace launcher
