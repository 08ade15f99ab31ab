// The window on Windows: characters as the system sends them, messages another program may send,
// the clipboard shared with other programs, cursors and the display mode's refresh rate.
#include <tests/platform/display/windowtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>

#include <windows.h>

namespace test {
namespace {

HWND systemWindow(const WIN32Window& window)
{
    return reinterpret_cast<HWND>(window.windowHandle());
}

// Another program's copy of a text as the system's Unicode text.
bool copyAsAnotherProgram(const std::u16string& text)
{
    if(!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    bool copied = false;
    if(void* units = block ? GlobalLock(block) : nullptr) {
        std::memcpy(units, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        GlobalUnlock(block);
        copied = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if(block && !copied)
        GlobalFree(block);
    CloseClipboard();
    return copied;
}

// The clipboard's Unicode text as another program reads it; none when it holds no text.
std::u16string pasteAsAnotherProgram()
{
    std::u16string text;
    if(!OpenClipboard(nullptr))
        return text;
    if(HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if(const auto* units = static_cast<const char16_t*>(GlobalLock(block))) {
            text = units;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

TEST_F(WindowTest, CharactersWithAccentsArriveAndOthersAreDropped)
{
    focus();
    // é, then U+1F600 as its surrogate pair, then z.
    injector.type(u"\u00e9\U0001F600z");
    ASSERT_TRUE(pumpUntil([&] { return !events.empty() && events.back().text == "z"; }));
    std::vector<Seen> texts;
    for(const Seen& seen : events)
        if(seen.type == Fw::KeyText)
            texts.push_back(seen);
    EXPECT_EQ(texts, (std::vector<Seen>{{Fw::KeyText, 0, "\xE9"}, {Fw::KeyText, 0, "z"}}));
}

// The run's locale picks the system's ANSI code page (see CMakeLists.txt): each character typed
// arrives as its byte there, and one the code page cannot hold (not even as a look-alike) is
// dropped.
TEST_F(WindowTest, TypedCharactersArriveAsBytesOfTheAnsiCodePage)
{
    struct CodePage
    {
        UINT id;
        std::u16string typed;
        std::string bytes;
    };
    const CodePage codePages[] = {
        {1252, u"\u20AC\u00E9\u0142\u0416z", "\x80\xE9z"},
        {1250, u"\u0142\u20AC\u00E9\u0416z", "\xB3\x80\xE9z"},
        {1251, u"\u0416\u20AC\u00E9\u0142z", "\xC6\x88z"},
    };
    // A run for one code page names it: a locale the system ignored must not pass as a skip.
    if(const char* expected = std::getenv("ZX_TEST_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), std::stoul(expected));
    }
    const auto codePage = std::find_if(std::begin(codePages), std::end(codePages),
                                       [](const CodePage& page) { return page.id == GetACP(); });
    if(codePage == std::end(codePages)) {
        GTEST_SKIP() << "no case for code page " << GetACP();
    }

    focus();
    injector.type(codePage->typed);
    ASSERT_TRUE(pumpUntil([&] { return !events.empty() && events.back().text == "z"; }));
    std::string texts;
    for(const Seen& seen : events)
        if(seen.type == Fw::KeyText)
            texts += seen.text;
    EXPECT_EQ(texts, codePage->bytes) << "code page " << codePage->id;
}

// Return, BackSpace and Tab are keys only: the characters the system makes of them are no text.
TEST_F(WindowTest, ControlKeysTypeNoText)
{
    focus();
    for(const char* key : {"Return", "BackSpace", "Tab", "a"})
        injector.tap(key);
    ASSERT_TRUE(pumpUntil([&] { return !events.empty() && events.back() == Seen{Fw::KeyUp, Fw::KeyA, ""}; }));
    std::vector<Seen> texts;
    std::vector<int> pressed;
    for(const Seen& seen : events) {
        if(seen.type == Fw::KeyText)
            texts.push_back(seen);
        else if(seen.type == Fw::KeyDown)
            pressed.push_back(seen.key);
    }
    EXPECT_EQ(texts, (std::vector<Seen>{{Fw::KeyText, 0, "a"}}));
    EXPECT_EQ(pressed, (std::vector<int>{Fw::KeyEnter, Fw::KeyBackspace, Fw::KeyTab, Fw::KeyA}));
}

TEST_F(WindowTest, ShowRestoresAMinimizedWindow)
{
    const HWND target = systemWindow(window);
    ShowWindow(target, SW_MINIMIZE);
    ASSERT_TRUE(pumpUntil([&] { return IsIconic(target) && !window.isVisible(); }));
    window.show();
    EXPECT_TRUE(pumpUntil([&] { return !IsIconic(target) && window.isVisible(); }));
}

TEST_F(WindowTest, BrokenSurrogatesAndEmptySizesFromAnotherProgramDoNoHarm)
{
    focus();
    const HWND target = systemWindow(window);
    // A high surrogate with no low one, a low one alone, a high one before a plain character.
    for(const WPARAM unit : {WPARAM(0xD83D), WPARAM('a'), WPARAM(0xDE00), WPARAM(0xD83D), WPARAM('b')})
        PostMessageW(target, WM_CHAR, unit, 1);
    PostMessageW(target, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(take(2), (std::vector<Seen>{{Fw::KeyText, 0, "a"}, {Fw::KeyText, 0, "b"}}));
    EXPECT_EQ(window.getSize(), Size(32, 32));
}

TEST_F(WindowTest, ClipboardTextGoesBothWaysWithOtherPrograms)
{
    window.setClipboardText("caf\xE9");
    EXPECT_EQ(pasteAsAnotherProgram(), u"caf\u00e9");
    EXPECT_EQ(window.getClipboardText(), "caf\xE9");

    // What Latin-1 cannot hold is dropped.
    ASSERT_TRUE(copyAsAnotherProgram(u"\u00e9t\u00e9 \u20ac"));
    EXPECT_EQ(window.getClipboardText(), "\xE9t\xE9 ");

    // Longer than the converter's room, whatever the characters' UTF-8 size: two-byte characters,
    // two- and three-byte ones alternating, and three-byte ones with a two-byte one every 1,001
    // units, which loses an "é" to any piece of more than 1,365 units.
    std::u16string alternating, dense;
    for(int i = 0; i < 3000; ++i)
        alternating += u"\u20ac\u00e9";
    for(int i = 0; i < 6; ++i)
        dense += std::u16string(1000, u'\u20ac') + u"\u00e9";
    const std::pair<std::u16string, std::string> longTexts[] = {
        {std::u16string(5000, u'\u00e9'), std::string(5000, '\xE9')},
        {alternating, std::string(3000, '\xE9')},
        {dense, std::string(6, '\xE9')},
    };
    for(const auto& [copied, pasted] : longTexts) {
        ASSERT_TRUE(copyAsAnotherProgram(copied));
        EXPECT_EQ(window.getClipboardText(), pasted) << copied.size() << " units";
    }
    ASSERT_TRUE(copyAsAnotherProgram(u"\u00e9t\u00e9 \u20ac"));

    // Too large to take over: the other program's text stays.
    window.setClipboardText(std::string(17 << 20, 'c'));
    EXPECT_EQ(pasteAsAnotherProgram(), u"\u00e9t\u00e9 \u20ac");

    // No text at all reads as the empty text.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(window.getClipboardText(), "");
}

TEST_F(WindowTest, CursorsComeFromPicturesShowOverTheClientAreaAndHide)
{
    const HWND target = systemWindow(window);
    const auto pointerOverClient = [&] {
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    EXPECT_EQ(pointerOverClient(), arrow);

    WindowImage picture{Size(32, 32), 4, std::vector<uint8>(32 * 32 * 4, 0)};
    for(size_t i = 0; i < 32 * 4; ++i)
        picture.pixels[i] = 0xFF; // the first row opaque white, the rest transparent
    const int id = window.createCursorFromImage(picture, Point(3, 4));
    ASSERT_EQ(id, 0);
    window.setMouseCursor(id);
    const HCURSOR made = pointerOverClient();
    EXPECT_NE(made, arrow);
    EXPECT_NE(made, nullptr);

    window.hideMouse();
    EXPECT_EQ(pointerOverClient(), nullptr);
    window.showMouse();
    window.restoreMouseCursor();
    EXPECT_EQ(pointerOverClient(), arrow);

    // Sizes the system is not given are refused with the window's error.
    EXPECT_EQ(window.createCursorFromImage(WindowImage{Size(0, 0), 4, {}}, Point(0, 0)), -1);
    EXPECT_EQ(window.createCursorFromImage(WindowImage{Size(100000, 1), 4, {}}, Point(0, 0)), -1);
}

TEST_F(WindowTest, TheIconComesFromAPictureWithFourChannels)
{
    const HWND target = systemWindow(window);
    window.setImageLoader([](const std::string& file) -> std::optional<WindowImage> {
        const int bpp = file == "rgb" ? 3 : 4;
        return WindowImage{Size(16, 16), bpp, std::vector<uint8>(16 * 16 * bpp, 0x80)};
    });
    window.setIcon("rgb");
    EXPECT_EQ(SendMessageW(target, WM_GETICON, ICON_BIG, 0), 0);
    window.setIcon("rgba");
    EXPECT_NE(SendMessageW(target, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(target, WM_GETICON, ICON_SMALL, 0), 0);
}

// The user at another thread answers the box of that title with Enter once it shows; a box holds
// the thread that shows it.
class BoxAnswer
{
public:
    BoxAnswer(UserInjector& injector, const std::string& title)
        : m_user([this, &injector, title] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              std::uintptr_t box = 0;
              while(!box && std::chrono::steady_clock::now() < deadline) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  box = injector.findWindow(title);
              }
              if(!box)
                  return;
              // The text is the box's static control.
              wchar_t text[64] = {};
              GetDlgItemTextW(reinterpret_cast<HWND>(box), 0xFFFF, text, 64);
              m_text = text;
              injector.focus(box);
              injector.tap("Return");
          })
    {}
    // The text the box showed, empty when none showed.
    std::wstring text()
    {
        m_user.join();
        return m_text;
    }

private:
    std::wstring m_text;
    std::thread m_user;
};

TEST_F(WindowTest, TheFatalErrorBoxShowsItsTextUntilEnter)
{
    BoxAnswer answer(injector, "FATAL ERROR");
    window.displayFatalError("Mor\xF0un failed");
    EXPECT_EQ(answer.text(), L"Mor\u00f0un failed");
    EXPECT_EQ(injector.findWindow("FATAL ERROR"), 0u);
}

TEST_F(WindowTest, TheBoxWithoutAWindowShowsUntilEnter)
{
    BoxAnswer answer(injector, "Zorvanex");
    EXPECT_TRUE(showDefaultMessageBox("Zorvanex", "Zorvanex client is already running.", false));
    EXPECT_EQ(answer.text(), L"Zorvanex client is already running.");
}

TEST_F(WindowTest, RefreshRateIsTheCurrentModes)
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    const int expected = mode.dmDisplayFrequency > 1 ? static_cast<int>(mode.dmDisplayFrequency) : 0;
    EXPECT_EQ(window.queryRefreshRate(), expected);
}

} // namespace
} // namespace test
