/*
 * Declares the base widget, whose setters, queries and event hooks act on one set of private
 * fields. Simple setters just store, while those with derived data go on to a common step:
 * position and size setters end in move or resize, side setters in one method per group, image
 * setters raise a recache flag and text setters call updateText or setText. The default input
 * events ask Lua through callLuaEvent and return its answer. A subclass overrides the virtuals and
 * can replace the shown text through setDrawText.
 */
#pragma once

#include <array>
#include <string>

#include <framework/core/timer.h>
#include <framework/graphics/bitmapfont.h>
#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/declarations.h>
#include <framework/lua/luaobject.h>
#include <framework/platform/inputevent.h>
#include <framework/qzml/qzmldeclarations.h>
#include <framework/stdext/color.h>
#include <framework/stdext/rect.h>
#include <framework/ui/declarations.h>

// Base of every element of the user interface: a rectangle in window coordinates with a
// parent, ordered children, an optional layout, a style, state bits and the fields of its
// style parts. Each virtual event calls the Lua field of the same name on the widget.
//
// The operations are spread over several sources by concern: uiwidget.cpp (object, events,
// identity, child queries), uiwidgetaccessors.cpp (setters with side effects),
// uiwidgetgeometry.cpp (rects, layout hook-up, anchors), uiwidgetdraw.cpp (drawing),
// uiwidgetstates.cpp (states and focus), uiwidgettree.cpp (tree operations and collectors),
// uiwidgethanddown.cpp (mouse lists and key hand-down), uiwidgetstyle.cpp (style application
// and state blocks), uiwidgetbasestyle.cpp (generic keys, background, border, icon),
// uiwidgetimage.cpp (image) and uiwidgettext.cpp (text).
class UIWidget : public LuaObject
{
public:
    // Four-sided groups are stored top, right, bottom, left.
    enum Side : int { Top = 0, Right = 1, Bottom = 2, Left = 3 };

    UIWidget();
    ~UIWidget() override;

    // Drawing.
    virtual void draw(const Rect& visibleRect, Fw::DrawPane drawPane);
    // Virtual separately from drawChildren, so a widget kind can change how it paints itself and
    // leave the drawing of its children as it is.
    virtual void drawSelf(Fw::DrawPane drawPane);
    virtual void drawChildren(const Rect& visibleRect, Fw::DrawPane drawPane);
    // The parts of drawSelf, each inside the screen rectangle; widget kinds call them in
    // their own order.
    void drawBackground(const Rect& screenCoords);
    void drawBorder(const Rect& screenCoords);
    void drawIcon(const Rect& screenCoords);
    void drawImage(const Rect& screenCoords);
    void drawText(const Rect& screenCoords);

    // Tree operations.
    void addChild(const UIWidgetPtr& child);
    void insertChild(int index, const UIWidgetPtr& child);
    // The child is taken by value, so the call holds its own reference. A caller may pass an
    // element of the very list the removal changes, and a plain reference to it could then dangle
    // or name another widget.
    void removeChild(UIWidgetPtr child);
    void focusChild(const UIWidgetPtr& child, Fw::FocusReason reason);
    void focusNextChild(Fw::FocusReason reason, bool rotate = false);
    void focusPreviousChild(Fw::FocusReason reason, bool rotate = false);
    // By value as in removeChild, since the argument may be an element of the list being
    // reordered; raiseChild follows the same rule.
    void lowerChild(UIWidgetPtr child);
    void raiseChild(UIWidgetPtr child);
    void moveChildToIndex(const UIWidgetPtr& child, int index);
    void lockChild(const UIWidgetPtr& child);
    void unlockChild(const UIWidgetPtr& child);
    void mergeStyle(const QZMLNodePtr& styleNode);
    void applyStyle(const QZMLNodePtr& styleNode);
    // The other widget is given as a string id rather than a pointer. The first edge belongs to
    // this widget and the last to the hooked one.
    void addAnchor(Fw::AnchorEdge anchoredEdge, const std::string& hookedWidgetId, Fw::AnchorEdge hookedEdge);
    void removeAnchor(Fw::AnchorEdge anchoredEdge);
    void fill(const std::string& hookedWidgetId);
    void centerIn(const std::string& hookedWidgetId);
    void breakAnchors();
    void updateParentLayout();
    void updateLayout();
    void lock();
    void unlock();
    void focus();
    void recursiveFocus(Fw::FocusReason reason);
    void lower();
    void raise();
    void grabMouse();
    void ungrabMouse();
    void grabKeyboard();
    void ungrabKeyboard();
    void bindRectToParent();
    void destroy();
    void destroyChildren();

    // Geometry and flags.
    void setId(const std::string& id);
    void setParent(const UIWidgetPtr& parent);
    void setLayout(const UILayoutPtr& layout);
    bool setRect(const Rect& rect);
    void setStyle(const std::string& styleName);
    void setStyleFromNode(const QZMLNodePtr& styleNode);
    void setEnabled(bool enabled);
    void setVisible(bool visible);
    void setOn(bool on);
    void setChecked(bool checked);
    void setFocusable(bool focusable);
    // enable, disable, show and hide add nothing to setEnabled and setVisible; change behaviour
    // there and the short forms follow.
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // Stores the flag and does nothing else. recursiveGetChildByPos reads it at each call, so a
    // change counts from the next search on.
    void setPhantom(bool phantom) { m_phantom = phantom; }
    void setDraggable(bool draggable) { m_draggable = draggable; }
    void setFixedSize(bool fixed);
    void setClipping(bool clipping) { m_clipping = clipping; }
    void setLastFocusReason(Fw::FocusReason reason) { m_lastFocusReason = reason; }
    void setAutoFocusPolicy(Fw::AutoFocusPolicy policy) { m_autoFocusPolicy = policy; }
    void setAutoRepeatDelay(int delay) { m_autoRepeatDelay = delay; }
    void setVirtualOffset(const Point& offset);

    bool isAnchored();
    bool isChildLocked(const UIWidgetPtr& child);
    bool hasChild(const UIWidgetPtr& child);
    // Counts from 1, with -1 for a widget that is not a child. Subtract 1 before using the result
    // on a list from getChildren.
    int getChildIndex(const UIWidgetPtr& child);
    Rect getMarginRect();
    Rect getPaddingRect();
    Rect getChildrenRect();
    UIAnchorLayoutPtr getAnchoredLayout();
    UIWidgetPtr getRootParent();
    UIWidgetPtr getChildAfter(const UIWidgetPtr& relativeChild);
    UIWidgetPtr getChildBefore(const UIWidgetPtr& relativeChild);
    UIWidgetPtr getChildById(const std::string& childId);
    // Looks at direct children only and returns a phantom child too; recursiveGetChildByPos goes
    // deeper and can leave phantoms out. Both return null when the point lies outside this
    // widget's padding area.
    UIWidgetPtr getChildByPos(const Point& childPos);
    // Accepts negative indexes from the end. An index out of range gives null rather than an
    // error, so callers have to test the result.
    UIWidgetPtr getChildByIndex(int index);
    UIWidgetPtr recursiveGetChildById(const std::string& id);
    UIWidgetPtr recursiveGetChildByPos(const Point& childPos, bool wantsPhantom);
    UIWidgetList recursiveGetChildren();
    UIWidgetList recursiveGetChildrenByPos(const Point& childPos);
    UIWidgetList recursiveGetChildrenByMarginPos(const Point& childPos);
    UIWidgetPtr backwardsGetWidgetById(const std::string& id);

    // Event hand-down, driven by the UI manager.
    bool propagateOnMouseEvent(const Point& mousePos, UIWidgetList& widgetList);
    bool propagateOnMouseMove(const Point& mousePos, const Point& mouseMoved, UIWidgetList& widgetList);
    bool propagateOnKeyText(const std::string& keyText);
    bool propagateOnKeyDown(uint8 keyCode, int keyboardModifiers);
    bool propagateOnKeyUp(uint8 keyCode, int keyboardModifiers);
    bool propagateOnKeyPress(uint8 keyCode, int keyboardModifiers, int autoRepeatTicks);

    // States.
    bool setState(Fw::WidgetState state, bool on);
    bool hasState(Fw::WidgetState state);
    void updateState(Fw::WidgetState state);
    void updateAllStates();
    void updateChildPositionStates();
    // Style application; runs when a state bit changes.
    void updateStyle();

    // Virtual events; the input events return true when a handler took the event.
    virtual void onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode);
    virtual void onGeometryChange(const Rect& oldRect, const Rect& newRect);
    virtual void onLayoutUpdate();
    virtual void onFocusChange(bool focused, Fw::FocusReason reason);
    virtual void onChildFocusChange(const UIWidgetPtr& focusedChild, const UIWidgetPtr& unfocusedChild,
                                    Fw::FocusReason reason);
    virtual void onHoverChange(bool hovered);
    virtual void onVisibilityChange(bool visible);
    virtual bool onDragEnter(const Point& mousePos);
    virtual bool onDragLeave(UIWidgetPtr droppedWidget, const Point& mousePos);
    virtual bool onDragMove(const Point& mousePos, const Point& mouseMoved);
    virtual bool onDrop(UIWidgetPtr draggedWidget, const Point& mousePos);
    virtual bool onKeyText(const std::string& keyText);
    virtual bool onKeyDown(uint8 keyCode, int keyboardModifiers);
    virtual bool onKeyPress(uint8 keyCode, int keyboardModifiers, int autoRepeatTicks);
    virtual bool onKeyUp(uint8 keyCode, int keyboardModifiers);
    // The base version also detects double clicks. An override that does not call it loses
    // onDoubleClick and the update of the last click position.
    virtual bool onMousePress(const Point& mousePos, Fw::MouseButton button);
    virtual bool onMouseRelease(const Point& mousePos, Fw::MouseButton button);
    virtual bool onMouseMove(const Point& mousePos, const Point& mouseMoved);
    virtual bool onMouseWheel(const Point& mousePos, Fw::MouseWheelDirection direction);
    virtual bool onClick(const Point& mousePos);
    virtual bool onDoubleClick(const Point& mousePos);
    // Called by the inline text setters after they have stored their field. An override must
    // expect to run after a change of alignment, offset, wrapping or auto-resizing, and not just
    // after a change of the text itself.
    virtual void updateText();
    virtual void onTextChange(const std::string& text, const std::string& oldText);
    virtual void onFontChange(const std::string& font);

    // Simple queries.
    bool isActive() { return hasState(Fw::ActiveState); }
    // Asks for the state bit, whereas isExplicitlyEnabled returns the widget's own flag. Choose by
    // whether the state or the flag is meant, as the two are held in different fields.
    bool isEnabled() { return !hasState(Fw::DisabledState); }
    bool isDisabled() { return hasState(Fw::DisabledState); }
    bool isFocused() { return hasState(Fw::FocusState); }
    bool isHovered() { return hasState(Fw::HoverState); }
    bool isPressed() { return hasState(Fw::PressedState); }
    bool isFirst() { return hasState(Fw::FirstState); }
    bool isMiddle() { return hasState(Fw::MiddleState); }
    bool isLast() { return hasState(Fw::LastState); }
    bool isAlternate() { return hasState(Fw::AlternateState); }
    bool isChecked() { return hasState(Fw::CheckedState); }
    bool isOn() { return hasState(Fw::OnState); }
    bool isDragging() { return hasState(Fw::DraggingState); }
    // Also a question to the state bits; the flag behind isExplicitlyVisible is m_visible.
    bool isVisible() { return !hasState(Fw::HiddenState); }
    bool isHidden() { return hasState(Fw::HiddenState); }
    bool isExplicitlyEnabled() const { return m_enabled; }
    // This is the test the child searches by position use, so they go by the child's own flag and
    // not by its HiddenState bit.
    bool isExplicitlyVisible() const { return m_visible; }
    bool isFocusable() const { return m_focusable; }
    bool isPhantom() const { return m_phantom; }
    bool isDraggable() const { return m_draggable; }
    bool isFixedSize() const { return m_fixedSize; }
    bool isClipping() const { return m_clipping; }
    bool isDestroyed() const { return m_destroyed; }
    bool hasChildren() const { return !m_children.empty(); }
    bool containsMarginPoint(const Point& point);
    bool containsPaddingPoint(const Point& point);
    bool containsPoint(const Point& point);

    std::string getId() const { return m_id; }
    UIWidgetPtr getParent() const { return m_parent; }
    UIWidgetPtr getFocusedChild() const { return m_focusedChild; }
    // Returns a copy of the list. A caller can therefore add or remove children while looping over
    // it, but won't see those changes in its copy, and pays for the copying at each call.
    UIWidgetList getChildren() const { return m_children; }
    // Null for a widget without children: index 1 becomes position 0, which is not below a count
    // of 0.
    UIWidgetPtr getFirstChild() { return getChildByIndex(1); }
    // With four children -1 becomes position 3. With none it stays -1 and gives null.
    UIWidgetPtr getLastChild() { return getChildByIndex(-1); }
    UILayoutPtr getLayout() const;
    QZMLNodePtr getStyle() const;
    // The cast gives the signed count that getChildByIndex needs, since it adds negative indexes
    // to it.
    int getChildCount() const { return static_cast<int>(m_children.size()); }
    Fw::FocusReason getLastFocusReason() const { return m_lastFocusReason; }
    Fw::AutoFocusPolicy getAutoFocusPolicy() const { return m_autoFocusPolicy; }
    int getAutoRepeatDelay() const { return m_autoRepeatDelay; }
    Point getVirtualOffset() const { return m_virtualOffset; }
    Point getLastClickPosition() const { return m_lastClickPosition; }
    std::string getStyleName();
    int getStates() const { return m_states; }

    // Geometry accessors.
    void setX(int x) { move(x, getY()); }
    void setY(int y) { move(getX(), y); }
    // Width and height setters work the same way through resize: a 100 by 40 widget given
    // setWidth(60) calls resize(60, 40).
    void setWidth(int width) { resize(width, getHeight()); }
    void setHeight(int height) { resize(getWidth(), height); }
    void setSize(const Size& size) { resize(size.width(), size.height()); }
    void setPosition(const Point& pos) { move(pos.x, pos.y); }
    void move(int x, int y);
    void resize(int width, int height);
    // Sets the angle and does not add to it: rotate(30) called twice leaves 30 degrees, not 60.
    void rotate(float degrees) { setRotation(degrees); }
    void setRotation(float degrees) { m_rotation = degrees; }
    void setOpacity(float opacity);
    // The margin setters differ only in the sides they pass on, so what has to happen on a margin
    // change belongs in setMarginSides and not in these lines.
    void setMarginTop(int margin) { setMarginSides({Top}, margin); }
    void setMarginRight(int margin) { setMarginSides({Right}, margin); }
    void setMarginBottom(int margin) { setMarginSides({Bottom}, margin); }
    void setMarginLeft(int margin) { setMarginSides({Left}, margin); }
    void setMargin(int margin) { setMarginSides({Top, Right, Bottom, Left}, margin); }
    void setMarginHorizontal(int margin) { setMarginSides({Right, Left}, margin); }
    void setMarginVertical(int margin) { setMarginSides({Top, Bottom}, margin); }
    // Same pattern as the margins, through setPaddingSides.
    void setPaddingTop(int padding) { setPaddingSides({Top}, padding); }
    void setPaddingRight(int padding) { setPaddingSides({Right}, padding); }
    void setPaddingBottom(int padding) { setPaddingSides({Bottom}, padding); }
    void setPaddingLeft(int padding) { setPaddingSides({Left}, padding); }
    void setPadding(int padding) { setPaddingSides({Top, Right, Bottom, Left}, padding); }
    void setPaddingHorizontal(int padding) { setPaddingSides({Right, Left}, padding); }
    void setPaddingVertical(int padding) { setPaddingSides({Top, Bottom}, padding); }

    int getX() const { return m_rect.x(); }
    int getY() const { return m_rect.y(); }
    Point getPosition() const { return m_rect.topLeft(); }
    int getWidth() const { return m_rect.width(); }
    int getHeight() const { return m_rect.height(); }
    Size getSize() const { return m_rect.size(); }
    Rect getRect() const { return m_rect; }
    float getOpacity() const { return m_opacity; }
    float getRotation() const { return m_rotation; }
    int getMarginTop() const { return m_margin[Top]; }
    int getMarginRight() const { return m_margin[Right]; }
    int getMarginBottom() const { return m_margin[Bottom]; }
    int getMarginLeft() const { return m_margin[Left]; }
    int getPaddingTop() const { return m_padding[Top]; }
    int getPaddingRight() const { return m_padding[Right]; }
    int getPaddingBottom() const { return m_padding[Bottom]; }
    int getPaddingLeft() const { return m_padding[Left]; }

    // Base style: colours, background, border and icon.
    void setColor(const Color& color) { m_color = color; }
    void setBackgroundColor(const Color& color) { m_backgroundColor = color; }
    void setBackgroundOffsetX(int x) { m_backgroundRect.setLeft(x); }
    void setBackgroundOffsetY(int y) { m_backgroundRect.setTop(y); }
    void setBackgroundOffset(const Point& pos) { m_backgroundRect.moveTo(pos); }
    void setBackgroundWidth(int width) { m_backgroundRect.setWidth(width); }
    void setBackgroundHeight(int height) { m_backgroundRect.setHeight(height); }
    void setBackgroundSize(const Size& size) { m_backgroundRect.setSize(size); }
    void setBackgroundRect(const Rect& rect) { m_backgroundRect = rect; }
    void setIcon(const std::string& iconFile);
    void setIconColor(const Color& color) { m_iconColor = color; }
    void setIconOffsetX(int x) { m_iconOffset.x = x; }
    void setIconOffsetY(int y) { m_iconOffset.y = y; }
    // Kept in m_iconOffset, apart from m_iconRect, so this call does not change what getIconOffset
    // returns.
    void setIconOffset(const Point& pos) { m_iconOffset = pos; }
    void setIconWidth(int width) { m_iconRect.setWidth(width); }
    void setIconHeight(int height) { m_iconRect.setHeight(height); }
    void setIconSize(const Size& size) { m_iconRect.setSize(size); }
    void setIconRect(const Rect& rect) { m_iconRect = rect; }
    void setIconClip(const Rect& rect) { m_iconClipRect = rect; }
    void setIconAlign(Fw::AlignmentFlag align) { m_iconAlign = align; }
    void setBorderWidth(int width);
    // One side at a time is a plain store into the array, with no further step; Side gives the
    // index, so Bottom writes entry 2.
    void setBorderWidthTop(int width) { m_borderWidth[Top] = width; }
    void setBorderWidthRight(int width) { m_borderWidth[Right] = width; }
    void setBorderWidthBottom(int width) { m_borderWidth[Bottom] = width; }
    void setBorderWidthLeft(int width) { m_borderWidth[Left] = width; }
    void setBorderColor(const Color& color);
    void setBorderColorTop(const Color& color) { m_borderColor[Top] = color; }
    void setBorderColorRight(const Color& color) { m_borderColor[Right] = color; }
    void setBorderColorBottom(const Color& color) { m_borderColor[Bottom] = color; }
    void setBorderColorLeft(const Color& color) { m_borderColor[Left] = color; }

    Color getColor() const { return m_color; }
    Color getBackgroundColor() const { return m_backgroundColor; }
    int getBackgroundOffsetX() const { return m_backgroundRect.x(); }
    int getBackgroundOffsetY() const { return m_backgroundRect.y(); }
    Point getBackgroundOffset() const { return m_backgroundRect.topLeft(); }
    int getBackgroundWidth() const { return m_backgroundRect.width(); }
    int getBackgroundHeight() const { return m_backgroundRect.height(); }
    Size getBackgroundSize() const { return m_backgroundRect.size(); }
    Rect getBackgroundRect() const { return m_backgroundRect; }
    Color getIconColor() const { return m_iconColor; }
    // The corner of the icon rect, not the drawing offset.
    int getIconOffsetX() const { return m_iconRect.x(); }
    int getIconOffsetY() const { return m_iconRect.y(); }
    Point getIconOffset() const { return m_iconRect.topLeft(); }
    int getIconWidth() const { return m_iconRect.width(); }
    int getIconHeight() const { return m_iconRect.height(); }
    Size getIconSize() const { return m_iconRect.size(); }
    Rect getIconRect() const { return m_iconRect; }
    Rect getIconClip() const { return m_iconClipRect; }
    Fw::AlignmentFlag getIconAlign() const { return m_iconAlign; }
    // A reference to the member, not a copy: it must not outlive the widget, and it shows the new
    // texture once the icon is replaced. Copy the pointer to hold on to a texture.
    const TexturePtr& getIcon() const { return m_icon; }
    // The side comes before the property in the names of these getters, but after it in the
    // setters, as in setBorderColorTop.
    Color getBorderTopColor() const { return m_borderColor[Top]; }
    Color getBorderRightColor() const { return m_borderColor[Right]; }
    Color getBorderBottomColor() const { return m_borderColor[Bottom]; }
    Color getBorderLeftColor() const { return m_borderColor[Left]; }
    int getBorderTopWidth() const { return m_borderWidth[Top]; }
    int getBorderRightWidth() const { return m_borderWidth[Right]; }
    int getBorderBottomWidth() const { return m_borderWidth[Bottom]; }
    int getBorderLeftWidth() const { return m_borderWidth[Left]; }

    // Image.
    void setImageSource(const std::string& source);
    // This setter and the image setters down to setImageRepeated store first and then mark the
    // cached coordinates as stale. A new setter that affects where or how the image is laid out
    // needs the same call, or old coordinates could stay in use.
    void setImageClip(const Rect& clipRect)
    {
        m_imageClipRect = clipRect;
        imageChanged();
    }
    void setImageOffsetX(int x)
    {
        m_imageRect.setLeft(x);
        imageChanged();
    }
    void setImageOffsetY(int y)
    {
        m_imageRect.setTop(y);
        imageChanged();
    }
    void setImageOffset(const Point& pos)
    {
        m_imageRect.moveTo(pos);
        imageChanged();
    }
    void setImageWidth(int width)
    {
        m_imageRect.setWidth(width);
        imageChanged();
    }
    void setImageHeight(int height)
    {
        m_imageRect.setHeight(height);
        imageChanged();
    }
    void setImageSize(const Size& size)
    {
        m_imageRect.setSize(size);
        imageChanged();
    }
    void setImageRect(const Rect& rect)
    {
        m_imageRect = rect;
        imageChanged();
    }
    void setImageColor(const Color& color)
    {
        m_imageColor = color;
        imageChanged();
    }
    void setImageFixedRatio(bool fixedRatio)
    {
        m_imageFixedRatio = fixedRatio;
        imageChanged();
    }
    void setImageRepeated(bool repeated)
    {
        m_imageRepeated = repeated;
        imageChanged();
    }
    // Smoothing and auto-resize are only stored; neither marks the image coordinates as stale.
    void setImageSmooth(bool smooth) { m_imageSmooth = smooth; }
    void setImageAutoResize(bool autoResize) { m_imageAutoResize = autoResize; }
    // The image border setters also share one method, so a rule for the border as a whole belongs
    // in setImageBorderSides.
    void setImageBorderTop(int border) { setImageBorderSides({Top}, border); }
    void setImageBorderRight(int border) { setImageBorderSides({Right}, border); }
    void setImageBorderBottom(int border) { setImageBorderSides({Bottom}, border); }
    void setImageBorderLeft(int border) { setImageBorderSides({Left}, border); }
    void setImageBorder(int border) { setImageBorderSides({Top, Right, Bottom, Left}, border); }

    Rect getImageClip() const { return m_imageClipRect; }
    int getImageOffsetX() const { return m_imageRect.x(); }
    int getImageOffsetY() const { return m_imageRect.y(); }
    Point getImageOffset() const { return m_imageRect.topLeft(); }
    int getImageWidth() const { return m_imageRect.width(); }
    int getImageHeight() const { return m_imageRect.height(); }
    Size getImageSize() const { return m_imageRect.size(); }
    Rect getImageRect() const { return m_imageRect; }
    Color getImageColor() const { return m_imageColor; }
    bool isImageFixedRatio() const { return m_imageFixedRatio; }
    bool isImageSmooth() const { return m_imageSmooth; }
    bool isImageAutoResize() const { return m_imageAutoResize; }
    bool isImageBordered() const { return m_imageBordered; }
    int getImageBorderTop() const { return m_imageBorder[Top]; }
    int getImageBorderRight() const { return m_imageBorder[Right]; }
    int getImageBorderBottom() const { return m_imageBorder[Bottom]; }
    int getImageBorderLeft() const { return m_imageBorder[Left]; }
    int getImageTextureWidth() const;
    int getImageTextureHeight() const;

    // Text.
    void resizeToText() { setSize(getTextSize()); }
    // Goes through setText instead of emptying m_text directly, so clearing takes the same path as
    // a text change.
    void clearText() { setText(""); }
    void setText(std::string text, bool dontFireLuaCall = false);
    // The field has to be stored before updateText runs, because that call may lay the text out
    // from it. The setters after this one keep the same order.
    void setTextAlign(Fw::AlignmentFlag align)
    {
        m_textAlign = align;
        updateText();
    }
    void setTextOffset(const Point& offset)
    {
        m_textOffset = offset;
        updateText();
    }
    void setTextWrap(bool textWrap)
    {
        m_textWrap = textWrap;
        updateText();
    }
    // Sets both directions and then updates once. Calling the two single setters instead would run
    // updateText twice, the first time with only one flag changed.
    void setTextAutoResize(bool textAutoResize)
    {
        m_textHorizontalAutoResize = textAutoResize;
        m_textVerticalAutoResize = textAutoResize;
        updateText();
    }
    // Leaves the vertical flag as it is, so a widget can follow its text in width alone.
    void setTextHorizontalAutoResize(bool textAutoResize)
    {
        m_textHorizontalAutoResize = textAutoResize;
        updateText();
    }
    void setTextVerticalAutoResize(bool textAutoResize)
    {
        m_textVerticalAutoResize = textAutoResize;
        updateText();
    }
    // Gives the current text back to setText, so the new setting is applied without waiting for
    // another text. The parameter is taken by value, so setText works on a copy and may overwrite
    // m_text freely.
    void setTextOnlyUpperCase(bool textOnlyUpperCase)
    {
        m_textOnlyUpperCase = textOnlyUpperCase;
        setText(m_text);
    }
    void setTextScale(float scale);
    void setFont(const std::string& fontName);

    // The text as held by the widget; getDrawText gives the shown one, which a subclass can
    // replace through setDrawText.
    std::string getText() const { return m_text; }
    std::string getDrawText() const { return m_drawnText; }
    Fw::AlignmentFlag getTextAlign() const { return m_textAlign; }
    Point getTextOffset() const { return m_textOffset; }
    bool getTextWrap() const { return m_textWrap; }
    float getTextScale() const { return m_textScale; }
    std::string getFont() const;
    // Can be null, as getFont and getTextSize both allow for. The reference follows a later font
    // change and ends with the widget.
    const BitmapFontPtr& getFontPtr() const { return m_font; }
    Size getTextSize() const;

protected:
    // The style parts' readers of a style node, in the order onStyleApply runs them; each
    // throws on a bad value.
    void parseBaseStyle(const QZMLNodePtr& styleNode);
    void parseImageStyle(const QZMLNodePtr& styleNode);
    void parseTextStyle(const QZMLNodePtr& styleNode);

    // Raises an input event's Lua field: true when the last value the handler returned is true.
    template<typename... T>
    bool callLuaEvent(const std::string& event, const T&... args);

    // Gives this widget as a UIWidgetPtr, the type that child lists and searches work with;
    // getRootParent starts its climb from it.
    UIWidgetPtr self() { return static_self_cast<UIWidget>(); }
    // For widgets that lay their text out themselves (the text edit shows a masked text).
    void setDrawText(const std::string& text) { m_drawnText = text; }
    // Resizes the widget, its top-left corner kept, as the text auto-resize flags ask for a
    // text of that size.
    void autoResizeToText(const Size& textSize);

private:
    // The list names the sides to change and the others keep their value: {Top, Bottom} with 5
    // stands for entries 0 and 2 of the array.
    void setMarginSides(std::initializer_list<Side> sides, int margin);
    void setPaddingSides(std::initializer_list<Side> sides, int padding);
    void setImageBorderSides(std::initializer_list<Side> sides, int border);
    // Raises a flag and rebuilds nothing, so several image setters in a row cost no more than a
    // few assignments.
    void imageChanged() { m_imageMustRecache = true; }
    void evaluateStyleExpressions(const QZMLNodePtr& styleNode);
    void takeFirstStyleFocus();
    bool matchesStateBlock(const std::string& words);
    void parseScriptMember(const QZMLNodePtr& node);
    void parseBorderStyle(const QZMLNodePtr& node);
    // The setter comes in as a pointer to member. setMarginSides and setPaddingSides have the same
    // signature, so one parser can serve both; keep their signatures alike when changing either.
    void parseSpacingStyle(const QZMLNodePtr& node, void (UIWidget::*setSides)(std::initializer_list<Side>, int));
    void parseLayoutStyle(const QZMLNodePtr& node);
    void parseAnchorStyle(const QZMLNodePtr& node);
    Point alignedIconPosition(const Rect& screenCoords) const;
    void fillImageCoords(const Rect& screenCoords);
    void fillNineSliceCoords(const Rect& drawRect, const Rect& clipRect);
    void runGeometryEvent(const Rect& oldRect);
    bool computeState(Fw::WidgetState state);
    bool isFocusCandidate(const UIWidgetPtr& child) const;
    void focusAlong(const UIWidgetList& order, Fw::FocusReason reason);
    void attachChild(const UIWidgetPtr& child);
    bool moveChildTo(const UIWidgetPtr& child, bool front);
    void enableOnly(const UIWidgetPtr& holder);
    void tearDown();
    UIWidgetList collectByPos(const Point& point, bool byMargin);
    UIWidgetList focusedChildrenSnapshot() const;

    // Starts as "widget" followed by a process-wide number, so a widget has an id before a style
    // or script gives it one. Nothing here forces ids to be unique, and the searches return the
    // first match.
    std::string m_id;
    Rect m_rect;
    Point m_virtualOffset;
    // The widget's own setting, held apart from the DisabledState bit in m_states; m_visible
    // stands in the same relation to HiddenState.
    bool m_enabled = true;
    bool m_visible = true;
    bool m_focusable = true;
    bool m_fixedSize = false;
    bool m_phantom = false;
    bool m_draggable = false;
    bool m_destroyed = false;
    bool m_clipping = false;
    // Null when the widget has no layout, which is a normal case; getLayout passes the null on.
    UILayoutPtr m_layout;
    // Null for a widget at the top of its tree, which is where getRootParent and
    // backwardsGetWidgetById stop. A parent lists its children and they point back, so the
    // pointers form a cycle that has to be undone before the widgets can be freed.
    UIWidgetPtr m_parent;
    // The order carries meaning: it fixes the index of each child and what counts as before and
    // after, and the position searches read it from the back. Entries must not be null, since the
    // searches call them without a test.
    UIWidgetList m_children;
    // isChildLocked looks only here and compares by identity.
    UIWidgetList m_lockedChildren;
    UIWidgetPtr m_focusedChild;
    // Null until a style is set. Its tag serves as the style name, and without a node the name is
    // empty.
    QZMLNodePtr m_style;
    // Stopped means that no earlier left press is waiting for a second one.
    Timer m_clickTimer;
    Fw::FocusReason m_lastFocusReason = Fw::ActiveFocusReason;
    Fw::AutoFocusPolicy m_autoFocusPolicy = Fw::AutoFocusLast;
    bool m_geometryUpdateScheduled = false;
    bool m_styleLoading = false;
    bool m_styleUpdateScheduled = false;
    bool m_awaitingFirstStyle = true;
    QZMLNodePtr m_stateStyle;
    // One bit per state, combined in an int, so several states can hold at once. getStates hands
    // out the whole set.
    int m_states = Fw::DefaultState;

    Color m_color = Color::white;
    Color m_backgroundColor = Color::alpha;
    Rect m_backgroundRect;
    TexturePtr m_icon;
    Color m_iconColor = Color::white;
    Rect m_iconRect;
    Rect m_iconClipRect;
    Fw::AlignmentFlag m_iconAlign = Fw::AlignNone;
    // Indexed by Side, like the other four-entry arrays. The colours start black and the widths at
    // 0, so a border colour alone gives no side any thickness.
    std::array<Color, 4> m_borderColor{Color::black, Color::black, Color::black, Color::black};
    // The empty braces set the four widths to 0; without them the ints would start with
    // indeterminate values. The same goes for the margin, padding and image border arrays.
    std::array<int, 4> m_borderWidth{};
    std::array<int, 4> m_margin{};
    std::array<int, 4> m_padding{};
    float m_opacity = 1.0f;
    float m_rotation = 0.0f;
    int m_autoRepeatDelay = 500;
    // Updated by left presses only; a press that ends as a handled double click leaves it at the
    // earlier position.
    Point m_lastClickPosition;

    CoordsBuffer m_imageCoordsBuffer;
    Rect m_imageCachedScreenCoords;
    // Starts true because the coordinate buffer is still empty and nothing in it can be reused.
    bool m_imageMustRecache = true;
    bool m_imageBordered = false;
    TexturePtr m_imageTexture;
    Rect m_imageClipRect;
    Rect m_imageRect;
    Color m_imageColor = Color::white;
    // Set by the icon offset setters, while the getters of similar name read the corner of
    // m_iconRect.
    Point m_iconOffset;
    bool m_imageFixedRatio = false;
    bool m_imageRepeated = false;
    bool m_imageSmooth = false;
    bool m_imageAutoResize = false;
    std::array<int, 4> m_imageBorder{};

    // Also true from the start, as no text coordinates exist yet.
    bool m_textMustRecache = true;
    CoordsBuffer m_textCoordsBuffer;
    Rect m_textCachedScreenCoords;
    std::string m_text;
    // The form that getTextSize measures and getDrawText returns. Keep it in step when m_text
    // changes, or sizes will belong to a text no longer held.
    std::string m_drawnText;
    Fw::AlignmentFlag m_textAlign = Fw::AlignCenter;
    float m_textScale = 1.0f;
    Point m_textOffset;
    bool m_textWrap = false;
    bool m_textVerticalAutoResize = false;
    bool m_textHorizontalAutoResize = false;
    bool m_textOnlyUpperCase = false;
    BitmapFontPtr m_font;
};

// Defined in the header because it is a template: a source that calls it with new argument types
// needs the body to instantiate it.
template<typename... T>
bool UIWidget::callLuaEvent(const std::string& event, const T&... args)
{
    // The return value is the number of results the call left on the Lua stack, and it is needed
    // twice: to know whether there is one to read and how many to remove.
    const int rets = callLuaFieldResults(event, args...);
    bool result = false;
    // Index -1 is the top of the stack, which holds the last result. A handler returning true and
    // then false therefore counts as not having taken the event, and with no results the answer
    // stays false.
    if(rets > 0)
        result = g_lua.toBoolean(-1);
    // Removes every result, not just the one read, so the stack is as high as before the call.
    // This must come after toBoolean, which reads the value from the stack.
    g_lua.pop(rets);
    return result;
}
