#pragma once

#include <deque>

#include <framework/graphics/alignment.h>
#include <framework/stdext/shared_object.h>

class UIWidget;
class UILayout;
class UIAnchorLayout;

using UIWidgetPtr = stdext::shared_object_ptr<UIWidget>;
using UILayoutPtr = stdext::shared_object_ptr<UILayout>;
using UIAnchorLayoutPtr = stdext::shared_object_ptr<UIAnchorLayout>;
// Children in drawing order: the first is drawn first, the last is on top.
using UIWidgetList = std::deque<UIWidgetPtr>;

namespace Fw {

enum DrawPane : int { ForegroundPane = 1, BackgroundPane = 2, BothPanes = 3 };

// Bits of a widget's state set; -1 names no state (an unknown word).
enum WidgetState : int {
    InvalidState = -1,
    DefaultState = 0,
    ActiveState = 1,
    FocusState = 2,
    HoverState = 4,
    PressedState = 8,
    DisabledState = 16,
    CheckedState = 32,
    OnState = 64,
    FirstState = 128,
    MiddleState = 256,
    LastState = 512,
    AlternateState = 1024,
    DraggingState = 2048,
    HiddenState = 4096,
    LastWidgetState = 8192
};

enum AnchorEdge : int {
    AnchorNone = 0,
    AnchorTop = 1,
    AnchorBottom = 2,
    AnchorLeft = 3,
    AnchorRight = 4,
    AnchorVerticalCenter = 5,
    AnchorHorizontalCenter = 6
};

// Scripts may pass any value; it is stored and handed on unchanged.
enum FocusReason : int { MouseFocusReason = 0, KeyboardFocusReason = 1, ActiveFocusReason = 2 };

enum AutoFocusPolicy : int { AutoFocusNone = 0, AutoFocusFirst = 1, AutoFocusLast = 2 };

} // namespace Fw
