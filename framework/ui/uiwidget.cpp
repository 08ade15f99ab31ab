/*
 * Gives a widget its identity, searches its children and passes its events to Lua. The lookups
 * work on m_children, whose order sets both the 1-based indexes and the precedence in position
 * searches, where later children win. The event methods here are the defaults: notifications raise
 * a Lua field and drop its result, while input events return whether Lua took them. Among the
 * events, only onMousePress keeps state between calls, pairing left presses through m_clickTimer
 * to find double clicks.
 */
#include <framework/ui/uiwidget.h>

#include <framework/graphics/fontmanager.h>
#include <framework/ui/uianchorlayout.h>
#include <framework/graphics/texture.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/format.h>

namespace {

// A left press this soon after the previous one is a double click.
constexpr stdext::ticks_t kDoubleClickMillis = 200;

// Numbers the default ids of the process's widgets; never reset.
int s_widgetIdCounter = 1;

} // namespace

UIWidget::UIWidget()
{
    // Base style: the id from the counter; the colours, opacity, rotation and icon alignment
    // have their defaults from the member initialisers.
    m_id = stdext::format("widget%d", s_widgetIdCounter++);
    // With the timer stopped, the first left press starts a pair in onMousePress instead of being
    // measured against the widget's creation.
    m_clickTimer.stop();
    // Text, then image.
    m_font = g_fonts.getDefaultFont();
    m_textCoordsBuffer.enableHardwareCaching(CoordsBuffer::kDynamicDraw);
    m_imageCoordsBuffer.enableHardwareCaching(CoordsBuffer::kDynamicDraw);
}

UIWidget::~UIWidget() = default;

void UIWidget::setId(const std::string& id)
{
    if(id == m_id)
        return;
    // Stored before the event, so a handler that asks for the id gets the new one. An unchanged id
    // raises no event.
    m_id = id;
    callLuaField("onIdChange", id);
}

UILayoutPtr UIWidget::getLayout() const
{
    return m_layout;
}

QZMLNodePtr UIWidget::getStyle() const
{
    return m_style;
}

std::string UIWidget::getStyleName()
{
    return m_style ? m_style->tag() : std::string();
}

int UIWidget::getImageTextureWidth() const
{
    return m_imageTexture ? m_imageTexture->getWidth() : 0;
}

int UIWidget::getImageTextureHeight() const
{
    return m_imageTexture ? m_imageTexture->getHeight() : 0;
}

std::string UIWidget::getFont() const
{
    return m_font ? m_font->getName() : std::string();
}

Size UIWidget::getTextSize() const
{
    // Measures m_drawnText, which can differ from m_text, so the size fits what is shown.
    return m_font ? m_font->calculateTextRectSize(m_drawnText) : Size(0, 0);
}

// Child queries. Widgets compare by identity, ids by their exact bytes.

bool UIWidget::hasChild(const UIWidgetPtr& child)
{
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

bool UIWidget::isChildLocked(const UIWidgetPtr& child)
{
    return std::find(m_lockedChildren.begin(), m_lockedChildren.end(), child) != m_lockedChildren.end();
}

int UIWidget::getChildIndex(const UIWidgetPtr& child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    // The result counts from 1 and is -1 for a widget that is not a child, so 0 never comes back.
    return it == m_children.end() ? -1 : static_cast<int>(it - m_children.begin()) + 1;
}

UIWidgetPtr UIWidget::getChildByIndex(int index)
{
    // 1 is the first child; 0 and below count back from one past the last, so -1 is the last.
    const int count = getChildCount();
    // With three children, 1 gives position 0 and -1 gives 2, while 0 gives 3 and is rejected
    // below, as are 4 and -4.
    const int position = index <= 0 ? index + count : index - 1;
    if(position < 0 || position >= count)
        return nullptr;
    return m_children[position];
}

UIWidgetPtr UIWidget::getChildAfter(const UIWidgetPtr& relativeChild)
{
    const int index = getChildIndex(relativeChild);
    // The 1-based index of a child is also the 0-based position of the next: for the second of
    // three, m_children[2] is the third.
    return index == -1 || index == getChildCount() ? nullptr : m_children[index];
}

UIWidgetPtr UIWidget::getChildBefore(const UIWidgetPtr& relativeChild)
{
    const int index = getChildIndex(relativeChild);
    // Covers both the first child and the -1 of a stranger; index 2 reads position 0.
    return index <= 1 ? nullptr : m_children[index - 2];
}

UIWidgetPtr UIWidget::getChildById(const std::string& childId)
{
    for(const UIWidgetPtr& child : m_children) {
        if(child->getId() == childId)
            return child;
    }
    return nullptr;
}

// Looks through the direct children before going down, so a direct child wins over a deeper widget
// with the same id. Below that, the first child's whole subtree is searched before the second's.
UIWidgetPtr UIWidget::recursiveGetChildById(const std::string& id)
{
    if(UIWidgetPtr widget = getChildById(id))
        return widget;
    for(const UIWidgetPtr& child : m_children) {
        if(UIWidgetPtr widget = child->recursiveGetChildById(id))
            return widget;
    }
    return nullptr;
}

// Tries the direct children here, then those of each ancestor in turn. Siblings are found that
// way, but not the children of siblings.
UIWidgetPtr UIWidget::backwardsGetWidgetById(const std::string& id)
{
    if(UIWidgetPtr widget = getChildById(id))
        return widget;
    return m_parent ? m_parent->backwardsGetWidgetById(id) : nullptr;
}

UIWidgetPtr UIWidget::getChildByPos(const Point& childPos)
{
    if(!containsPaddingPoint(childPos))
        return nullptr;
    // Goes from the last child to the first, so where children overlap the later one is returned.
    for(auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if(child->isExplicitlyVisible() && child->containsPoint(childPos))
            return child;
    }
    return nullptr;
}

UIWidgetPtr UIWidget::recursiveGetChildByPos(const Point& childPos, bool wantsPhantom)
{
    if(!containsPaddingPoint(childPos))
        return nullptr;
    for(auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if(!child->isExplicitlyVisible() || !child->containsPoint(childPos))
            continue;
        // Descendants are asked before the phantom test: a phantom child can still yield a
        // non-phantom widget inside it. If it yields none, the child is passed over and the search
        // goes on to the siblings before it.
        if(UIWidgetPtr deeper = child->recursiveGetChildByPos(childPos, wantsPhantom))
            return deeper;
        if(wantsPhantom || !child->isPhantom())
            return child;
    }
    return nullptr;
}

UIWidgetPtr UIWidget::getRootParent()
{
    UIWidgetPtr widget = self();
    while(widget->m_parent)
        widget = widget->m_parent;
    return widget;
}

// Virtual events. Each raises the Lua field of its own name with the widget first.

void UIWidget::onLayoutUpdate()
{
    callLuaField("onLayoutUpdate");
}

void UIWidget::onFocusChange(bool focused, Fw::FocusReason reason)
{
    callLuaField("onFocusChange", focused, reason);
}

void UIWidget::onChildFocusChange(const UIWidgetPtr& focusedChild, const UIWidgetPtr& unfocusedChild,
                                  Fw::FocusReason reason)
{
    callLuaField("onChildFocusChange", focusedChild, unfocusedChild, reason);
}

void UIWidget::onHoverChange(bool hovered)
{
    callLuaField("onHoverChange", hovered);
}

bool UIWidget::onDragEnter(const Point& mousePos)
{
    return callLuaEvent("onDragEnter", mousePos);
}

bool UIWidget::onDragLeave(UIWidgetPtr droppedWidget, const Point& mousePos)
{
    return callLuaEvent("onDragLeave", droppedWidget, mousePos);
}

bool UIWidget::onDragMove(const Point& mousePos, const Point& mouseMoved)
{
    return callLuaEvent("onDragMove", mousePos, mouseMoved);
}

bool UIWidget::onDrop(UIWidgetPtr draggedWidget, const Point& mousePos)
{
    return callLuaEvent("onDrop", draggedWidget, mousePos);
}

bool UIWidget::onKeyText(const std::string& keyText)
{
    return callLuaEvent("onKeyText", keyText);
}

bool UIWidget::onKeyDown(uint8 keyCode, int keyboardModifiers)
{
    return callLuaEvent("onKeyDown", keyCode, keyboardModifiers);
}

bool UIWidget::onKeyPress(uint8 keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    return callLuaEvent("onKeyPress", keyCode, keyboardModifiers, autoRepeatTicks);
}

bool UIWidget::onKeyUp(uint8 keyCode, int keyboardModifiers)
{
    return callLuaEvent("onKeyUp", keyCode, keyboardModifiers);
}

bool UIWidget::onMousePress(const Point& mousePos, Fw::MouseButton button)
{
    if(button == Fw::MouseLeftButton) {
        // A press at 0 ms starts the timer and one at 150 ms counts as a double click; exactly 200
        // ms still does, 201 ms starts a new pair.
        if(m_clickTimer.isStopped() || m_clickTimer.elapsedMillis() > kDoubleClickMillis) {
            m_clickTimer.restart();
        } else {
            // A handled double click ends the event here, without raising onMousePress. An
            // unhandled one stops the timer, so a third quick press starts a new pair, and goes on
            // as a normal press.
            if(onDoubleClick(mousePos))
                return true;
            m_clickTimer.stop();
        }
        m_lastClickPosition = mousePos;
    }
    return callLuaEvent("onMousePress", mousePos, button);
}

bool UIWidget::onMouseRelease(const Point& mousePos, Fw::MouseButton button)
{
    return callLuaEvent("onMouseRelease", mousePos, button);
}

bool UIWidget::onMouseMove(const Point& mousePos, const Point& mouseMoved)
{
    return callLuaEvent("onMouseMove", mousePos, mouseMoved);
}

bool UIWidget::onMouseWheel(const Point& mousePos, Fw::MouseWheelDirection direction)
{
    return callLuaEvent("onMouseWheel", mousePos, direction);
}

bool UIWidget::onClick(const Point& mousePos)
{
    return callLuaEvent("onClick", mousePos);
}

bool UIWidget::onDoubleClick(const Point& mousePos)
{
    return callLuaEvent("onDoubleClick", mousePos);
}
