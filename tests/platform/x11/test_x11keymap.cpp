#include <gtest/gtest.h>

#include <framework/platform/nativedefs.h>
#include <framework/platform/x11/x11keymap.h>
#include <framework/platform/x11/x11text.h>

#include <X11/keysym.h>

using namespace native;

namespace {

TEST(X11KeymapTest, KeysymsBecomeTheVirtualKeysOfTheirKeyCaps)
{
    struct Case
    {
        unsigned long level0;
        unsigned long level1;
        bool numLock;
        int virtualKey;
        bool extended;
    };
    const std::vector<Case> cases = {
        {XK_a, XK_A, false, 'A', false},
        {XK_z, XK_Z, false, 'Z', false},
        {XK_1, XK_exclam, false, '1', false},
        {XK_semicolon, XK_colon, false, VK_OEM_1, false},
        {XK_apostrophe, XK_quotedbl, false, VK_OEM_7, false},
        {XK_F4, XK_F4, false, VK_F4, false},
        {XK_F12, XK_F12, false, VK_F12, false},
        {XK_Return, XK_Return, false, VK_RETURN, false},
        {XK_KP_Enter, XK_KP_Enter, false, VK_RETURN, true},
        // Dedicated navigation keys are extended, the keypad's are not.
        {XK_Up, XK_Up, false, VK_UP, true},
        {XK_Home, XK_Home, true, VK_HOME, true},
        {XK_KP_Up, XK_KP_8, false, VK_UP, false},
        {XK_KP_Begin, XK_KP_5, false, VK_CLEAR, false},
        {XK_KP_Insert, XK_KP_0, false, VK_INSERT, false},
        // Keypad digits with Num Lock on are the numeric-pad keys.
        {XK_KP_Up, XK_KP_8, true, VK_NUMPAD0 + 8, false},
        {XK_KP_Insert, XK_KP_0, true, VK_NUMPAD0, false},
        {XK_Control_R, XK_Control_R, false, VK_RCONTROL, true},
        {XK_Shift_L, XK_Shift_L, false, VK_LSHIFT, false},
        {XK_Alt_L, XK_Meta_L, false, VK_LMENU, false},
        {XK_Super_L, XK_Super_L, false, VK_LWIN, true},
        {XK_Num_Lock, XK_Num_Lock, false, VK_NUMLOCK, true},
        {XK_eacute, XK_Eacute, false, 0, false}, // no key cap of the US layout: characters only
    };
    for(const Case& c : cases) {
        const X11VirtualKey key = translateKeysym(c.level0, c.level1, c.numLock);
        EXPECT_EQ(key.virtualKey, c.virtualKey) << std::hex << c.level0;
        EXPECT_EQ(key.extended, c.extended) << std::hex << c.level0;
    }
}

TEST(X11TextTest, Utf8AndUtf16ConvertWithoutALimit)
{
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string utf16 = u"a\u00E9\u20AC\U0001F600";
    EXPECT_EQ(x11Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(x11Utf16ToUtf8(utf16), utf8);

    const std::string longText(10000, 'x');
    EXPECT_EQ(x11Utf16ToUtf8(x11Utf8ToUtf16(longText)), longText);

    // Malformed input: a lone continuation byte, a truncated sequence and a lone surrogate each
    // become one replacement character, each byte of an overlong form one.
    EXPECT_EQ(x11Utf8ToUtf16("\x80z"), u"\uFFFDz");
    EXPECT_EQ(x11Utf8ToUtf16("\xE2\x82"), u"\uFFFD");
    EXPECT_EQ(x11Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(x11Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

} // namespace
