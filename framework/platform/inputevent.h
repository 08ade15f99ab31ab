#pragma once

#include <string>

#include <framework/stdext/point.h>
#include <framework/stdext/types.h>

namespace Fw {

// Never include X11 headers next to this one: Xlib defines KeyPress as a macro.
enum InputEventType : int32 {
    NoInputEvent = 0,
    KeyText = 1,
    KeyDown = 2,
    KeyPress = 3,
    KeyUp = 4,
    MousePress = 5,
    MouseRelease = 6,
    MouseMove = 7,
    MouseWheel = 8
};

enum MouseButton : int32 { MouseNoButton = 0, MouseLeftButton = 1, MouseRightButton = 2, MouseMidButton = 3 };

enum MouseWheelDirection : int32 { MouseNoWheel = 0, MouseWheelUp = 1, MouseWheelDown = 2 };

enum KeyboardModifier : int32 {
    KeyboardNoModifier = 0,
    KeyboardCtrlModifier = 1,
    KeyboardAltModifier = 2,
    KeyboardShiftModifier = 4
};

// Digit, letter and punctuation keys carry the ASCII code of their US key-cap character.
enum Key : uint8 {
    KeyUnknown = 0,
    KeyEscape = 1,
    KeyTab = 2,
    KeyBackspace = 3,
    KeyEnter = 5,
    KeyInsert = 6,
    KeyDelete = 7,
    KeyPause = 8,
    KeyPrintScreen = 9,
    KeyHome = 10,
    KeyEnd = 11,
    KeyPageUp = 12,
    KeyPageDown = 13,
    KeyArrowUp = 14,
    KeyArrowDown = 15,
    KeyArrowLeft = 16,
    KeyArrowRight = 17,
    KeyNumLock = 18,
    KeyScrollLock = 19,
    KeyCapsLock = 20,
    KeyCtrl = 21,
    KeyShift = 22,
    KeyAlt = 23,
    KeyMeta = 25,
    KeyMenu = 26,
    KeySpace = 32,
    KeyApostrophe = 39,
    KeyComma = 44,
    KeyMinus = 45,
    KeyPeriod = 46,
    KeySlash = 47,
    Key0 = 48,
    Key1,
    Key2,
    Key3,
    Key4,
    Key5,
    Key6,
    Key7,
    Key8,
    Key9,
    KeySemicolon = 59,
    KeyEqual = 61,
    KeyA = 65,
    KeyB,
    KeyC,
    KeyD,
    KeyE,
    KeyF,
    KeyG,
    KeyH,
    KeyI,
    KeyJ,
    KeyK,
    KeyL,
    KeyM,
    KeyN,
    KeyO,
    KeyP,
    KeyQ,
    KeyR,
    KeyS,
    KeyT,
    KeyU,
    KeyV,
    KeyW,
    KeyX,
    KeyY,
    KeyZ,
    KeyLeftBracket = 91,
    KeyBackslash = 92,
    KeyRightBracket = 93,
    KeyGrave = 96,
    KeyF1 = 128,
    KeyF2,
    KeyF3,
    KeyF4,
    KeyF5,
    KeyF6 = 134,
    KeyF7,
    KeyF8,
    KeyF9,
    KeyF10,
    KeyF11,
    KeyF12,
    KeyNumpad0 = 141,
    KeyNumpad1,
    KeyNumpad2,
    KeyNumpad3,
    KeyNumpad4,
    KeyNumpad5,
    KeyNumpad6,
    KeyNumpad7,
    KeyNumpad8,
    KeyNumpad9
};

} // namespace Fw

// One input notification. The window keeps a single record and reuses it for every event; the
// modifiers and the pointer position carry over from event to event.
struct InputEvent
{
    void reset(Fw::InputEventType eventType = Fw::NoInputEvent)
    {
        type = eventType;
        wheelDirection = Fw::MouseNoWheel;
        mouseButton = Fw::MouseNoButton;
        keyCode = Fw::KeyUnknown;
        keyText.clear();
        autoRepeatTicks = 0;
        mouseMoved = Point();
    }

    Fw::InputEventType type = Fw::NoInputEvent;
    Fw::MouseWheelDirection wheelDirection = Fw::MouseNoWheel;
    Fw::MouseButton mouseButton = Fw::MouseNoButton;
    Fw::Key keyCode = Fw::KeyUnknown;
    std::string keyText;
    int32 keyboardModifiers = Fw::KeyboardNoModifier;
    Point mousePos;
    Point mouseMoved;
    int32 autoRepeatTicks = 0;
};
