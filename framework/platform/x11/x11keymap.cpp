/*
 * Maps a key's two keysyms to one virtual key and an extended flag, trying ranges first and then a
 * fixed table. Apart from the keypad digits, level0 alone decides. The keypad digit test has to
 * come before the table, because the same keys have entries there for Num Lock off. A keysym that
 * matches nothing gives virtual key 0.
 */
#include <framework/platform/x11/x11keymap.h>

#include <framework/platform/nativedefs.h>

#include <X11/keysym.h>

using namespace native;

X11VirtualKey translateKeysym(unsigned long level0, unsigned long level1, bool numLockOn)
{
    // Letters are reported by their capital: XK_c is two past XK_a, so it gives 'A' + 2 = 'C'. A
    // letter outside a to z, such as XK_adiaeresis, ends in the default.
    if(level0 >= XK_a && level0 <= XK_z)
        return {static_cast<int>('A' + (level0 - XK_a)), false};
    if(level0 >= XK_A && level0 <= XK_Z)
        return {static_cast<int>(level0), false};
    if(level0 >= XK_0 && level0 <= XK_9)
        return {static_cast<int>(level0), false};
    // Both ranges are consecutive, so XK_F5 gives VK_F1 + 4. XK_F13 and above get no virtual key.
    if(level0 >= XK_F1 && level0 <= XK_F12)
        return {static_cast<int>(VK_F1 + (level0 - XK_F1)), false};

    // Keypad digit keys: digits while Num Lock is on, navigation keys without the extended flag
    // otherwise.
    if(level1 >= XK_KP_0 && level1 <= XK_KP_9 && numLockOn)
        return {static_cast<int>(VK_NUMPAD0 + (level1 - XK_KP_0)), false};

    // Keypad 7 has level0 XK_KP_Home and level1 XK_KP_7. With Num Lock on it has already returned
    // VK_NUMPAD0 + 7; with it off it gets here and becomes VK_HOME.
    switch(level0) {
    case XK_Escape: return {VK_ESCAPE, false};
    case XK_Tab:
    case XK_ISO_Left_Tab: return {VK_TAB, false};
    case XK_BackSpace: return {VK_BACK, false};
    case XK_Return: return {VK_RETURN, false};
    // Only the extended flag tells this Enter from the main one.
    case XK_KP_Enter: return {VK_RETURN, true};
    case XK_Insert: return {VK_INSERT, true};
    case XK_Delete: return {VK_DELETE, true};
    case XK_Home: return {VK_HOME, true};
    case XK_End: return {VK_END, true};
    case XK_Prior: return {VK_PRIOR, true};
    case XK_Next: return {VK_NEXT, true};
    case XK_Up: return {VK_UP, true};
    case XK_Down: return {VK_DOWN, true};
    case XK_Left: return {VK_LEFT, true};
    case XK_Right: return {VK_RIGHT, true};
    case XK_KP_Insert: return {VK_INSERT, false};
    case XK_KP_End: return {VK_END, false};
    case XK_KP_Down: return {VK_DOWN, false};
    case XK_KP_Next: return {VK_NEXT, false};
    case XK_KP_Left: return {VK_LEFT, false};
    case XK_KP_Begin: return {VK_CLEAR, false};
    case XK_KP_Right: return {VK_RIGHT, false};
    case XK_KP_Home: return {VK_HOME, false};
    case XK_KP_Up: return {VK_UP, false};
    case XK_KP_Prior: return {VK_PRIOR, false};
    case XK_KP_Delete: return {VK_DELETE, false};
    case XK_KP_Decimal: return {VK_DECIMAL, false};
    case XK_KP_Separator: return {VK_SEPARATOR, false};
    case XK_KP_Multiply: return {VK_MULTIPLY, false};
    case XK_KP_Add: return {VK_ADD, false};
    case XK_KP_Subtract: return {VK_SUBTRACT, false};
    case XK_KP_Divide: return {VK_DIVIDE, true};
    case XK_Pause: return {VK_PAUSE, false};
    case XK_Print: return {VK_SNAPSHOT, true};
    case XK_Num_Lock: return {VK_NUMLOCK, true};
    case XK_Scroll_Lock: return {VK_SCROLL, false};
    case XK_Caps_Lock: return {VK_CAPITAL, false};
    case XK_Control_L: return {VK_LCONTROL, false};
    case XK_Control_R: return {VK_RCONTROL, true};
    case XK_Shift_L: return {VK_LSHIFT, false};
    case XK_Shift_R: return {VK_RSHIFT, false};
    case XK_Alt_L: return {VK_LMENU, false};
    // Layouts with AltGr send XK_ISO_Level3_Shift from the right Alt key, so both keysyms must
    // give the same virtual key.
    case XK_Alt_R:
    case XK_ISO_Level3_Shift: return {VK_RMENU, true};
    case XK_Super_L: return {VK_LWIN, true};
    case XK_Super_R: return {VK_RWIN, true};
    case XK_Menu: return {VK_APPS, true};
    case XK_space: return {VK_SPACE, false};
    case XK_semicolon: return {VK_OEM_1, false};
    case XK_equal: return {VK_OEM_PLUS, false};
    case XK_comma: return {VK_OEM_COMMA, false};
    case XK_minus: return {VK_OEM_MINUS, false};
    case XK_period: return {VK_OEM_PERIOD, false};
    case XK_slash: return {VK_OEM_2, false};
    case XK_grave: return {VK_OEM_3, false};
    case XK_bracketleft: return {VK_OEM_4, false};
    case XK_backslash: return {VK_OEM_5, false};
    case XK_bracketright: return {VK_OEM_6, false};
    case XK_apostrophe: return {VK_OEM_7, false};
    default: return {};
    }
}
