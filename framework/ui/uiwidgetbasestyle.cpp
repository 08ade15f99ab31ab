// UIWidget base style: the generic keys of a style node (script members, geometry, flags,
// colours, background, border, icon, spacings, layout and anchors) and the drawing of the
// background, border and icon.
#include <framework/ui/uiwidget.h>


#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/graphics/texturemanager.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/string.h>
#include <framework/ui/uistylekeys.h>
#include <framework/ui/uianchorlayout.h>
#include <framework/ui/uigridlayout.h>
#include <framework/ui/uihorizontallayout.h>
#include <framework/ui/uitranslator.h>
#include <framework/ui/uiverticallayout.h>

namespace {

// drawSelf leaves out backgrounds fainter than this.
constexpr float kMinimumBackgroundAlpha = 0.003f;

using uistyle::KeyTable;
using uistyle::with;

// Serves both "icon" and "icon-source". The node's source goes along with the value so that the
// path can be resolved in relation to the style that names it.
std::string iconPath(const QZMLNode& node)
{
    return stdext::resolve_path(node.value<std::string>(), node.source());
}

// The keys whose value goes to one setter, or to a small computation.
const KeyTable& baseStyleKeys()
{
    // Built on the first call and shared by every widget afterwards. The entries therefore hold no
    // widget of their own: each gets the widget and the node as arguments when parseBaseStyle
    // calls it.
    static const KeyTable keys = {
        {"color", with(&UIWidget::setColor)},
        {"x", with(&UIWidget::setX)},
        {"y", with(&UIWidget::setY)},
        {"pos", with(&UIWidget::setPosition)},
        {"width", with(&UIWidget::setWidth)},
        {"height", with(&UIWidget::setHeight)},
        {"rect", [](UIWidget& w, const QZMLNode& n) { w.setRect(n.value<Rect>()); }},
        {"size", with(&UIWidget::setSize)},
        {"background", with(&UIWidget::setBackgroundColor)},
        {"background-color", with(&UIWidget::setBackgroundColor)},
        {"background-offset-x", with(&UIWidget::setBackgroundOffsetX)},
        {"background-offset-y", with(&UIWidget::setBackgroundOffsetY)},
        {"background-offset", with(&UIWidget::setBackgroundOffset)},
        {"background-width", with(&UIWidget::setBackgroundWidth)},
        {"background-height", with(&UIWidget::setBackgroundHeight)},
        {"background-size", with(&UIWidget::setBackgroundSize)},
        {"background-rect", with(&UIWidget::setBackgroundRect)},
        {"icon", [](UIWidget& w, const QZMLNode& n) { w.setIcon(iconPath(n)); }},
        {"icon-source", [](UIWidget& w, const QZMLNode& n) { w.setIcon(iconPath(n)); }},
        {"icon-color", with(&UIWidget::setIconColor)},
        {"icon-offset-x", with(&UIWidget::setIconOffsetX)},
        {"icon-offset-y", with(&UIWidget::setIconOffsetY)},
        {"icon-offset", with(&UIWidget::setIconOffset)},
        {"icon-width", with(&UIWidget::setIconWidth)},
        {"icon-height", with(&UIWidget::setIconHeight)},
        {"icon-size", with(&UIWidget::setIconSize)},
        {"icon-rect", with(&UIWidget::setIconRect)},
        {"icon-clip", with(&UIWidget::setIconClip)},
        {"icon-align",
         [](UIWidget& w, const QZMLNode& n) { w.setIconAlign(Fw::translateAlignment(n.value<std::string>())); }},
        {"opacity", with(&UIWidget::setOpacity)},
        {"rotation", with(&UIWidget::setRotation)},
        {"enabled", with(&UIWidget::setEnabled)},
        {"visible", with(&UIWidget::setVisible)},
        {"checked", with(&UIWidget::setChecked)},
        {"draggable", with(&UIWidget::setDraggable)},
        {"on", with(&UIWidget::setOn)},
        {"focusable", with(&UIWidget::setFocusable)},
        {"auto-focus",
         [](UIWidget& w, const QZMLNode& n) {
             w.setAutoFocusPolicy(Fw::translateAutoFocusPolicy(n.value<std::string>()));
         }},
        {"phantom", with(&UIWidget::setPhantom)},
        {"fixed-size", with(&UIWidget::setFixedSize)},
        {"clipping", with(&UIWidget::setClipping)},
        {"border-width", with(&UIWidget::setBorderWidth)},
        {"border-width-top", with(&UIWidget::setBorderWidthTop)},
        {"border-width-right", with(&UIWidget::setBorderWidthRight)},
        {"border-width-bottom", with(&UIWidget::setBorderWidthBottom)},
        {"border-width-left", with(&UIWidget::setBorderWidthLeft)},
        {"border-color", with(&UIWidget::setBorderColor)},
        {"border-color-top", with(&UIWidget::setBorderColorTop)},
        {"border-color-right", with(&UIWidget::setBorderColorRight)},
        {"border-color-bottom", with(&UIWidget::setBorderColorBottom)},
        {"border-color-left", with(&UIWidget::setBorderColorLeft)},
        {"margin-top", with(&UIWidget::setMarginTop)},
        {"margin-right", with(&UIWidget::setMarginRight)},
        {"margin-bottom", with(&UIWidget::setMarginBottom)},
        {"margin-left", with(&UIWidget::setMarginLeft)},
        {"padding-top", with(&UIWidget::setPaddingTop)},
        {"padding-right", with(&UIWidget::setPaddingRight)},
        {"padding-bottom", with(&UIWidget::setPaddingBottom)},
        {"padding-left", with(&UIWidget::setPaddingLeft)},
    };
    return keys;
}

// One to four integers: all; vertical and horizontal; top, horizontal and bottom; or top,
// right, bottom and left. Empty for any other count.
std::vector<int> fourSides(const QZMLNode& node)
{
    // The result follows the order top, right, bottom, left, which parseSpacingStyle relies on
    // when it indexes by Side. So "4 8" gives 4, 8, 4, 8 and "1 2 3" gives 1, 2, 3, 2, the left
    // side repeating the right one.
    std::vector<int> values;
    for(const std::string& word : stdext::split(node.value<std::string>(), " "))
        values.push_back(stdext::string_cast<int>(word));
    switch(values.size()) {
    case 1: return {values[0], values[0], values[0], values[0]};
    case 2: return {values[0], values[1], values[0], values[1]};
    case 3: return {values[0], values[1], values[2], values[1]};
    case 4: return values;
    default: return {};
    }
}

std::string chunkName(const QZMLNode& node)
{
    // Lua takes a chunk name that begins with "@" as a file name and shows the rest of it in error
    // messages, so a script error points to the style source and the key.
    return "@" + node.source() + ": [" + node.tag() + "]";
}

} // namespace

void UIWidget::parseBaseStyle(const QZMLNodePtr& styleNode)
{
    // Two passes over the same children: script members are stored first, so they are already
    // fields of the widget when a setter in the second pass runs, wherever they stand in the
    // style.
    const QZMLNodeList children = styleNode->children();
    for(const QZMLNodePtr& node : children)
        parseScriptMember(node);

    const auto& keys = baseStyleKeys();
    // Keys apply in the order they are written, so a later one overrides an earlier one:
    // "border-width" after "border-width-top" resets the top side too. A tag that matches neither
    // the table nor a branch is passed over without an error, which is also how the script members
    // of the first pass get through here.
    for(const QZMLNodePtr& node : children) {
        const std::string& tag = node->tag();
        if(const auto it = keys.find(tag); it != keys.end())
            it->second(*this, *node);
        else if(tag == "border")
            parseBorderStyle(node);
        else if(tag == "margin")
            parseSpacingStyle(node, &UIWidget::setMarginSides);
        else if(tag == "padding")
            parseSpacingStyle(node, &UIWidget::setPaddingSides);
        else if(tag == "layout")
            parseLayoutStyle(node);
        else if(stdext::starts_with(tag, "anchors."))
            parseAnchorStyle(node);
    }
}

// "@name" compiles a function once, before the first style application succeeds; "&name"
// evaluates an expression at every application. Both become fields of the widget.
void UIWidget::parseScriptMember(const QZMLNodePtr& node)
{
    const std::string& tag = node->tag();
    if(stdext::starts_with(tag, "@")) {
        // Later applications leave the field alone, so a function that a script has put there
        // since is not overwritten by a restyle.
        if(!m_awaitingFirstStyle)
            return;
        // setLuaField is given just the field name and takes the value that the call before it
        // left in g_lua, so nothing that touches the Lua state may come between the two. For
        // "@onClick" the field is "onClick".
        g_lua.loadFunction(node->value<std::string>(), chunkName(*node));
        setLuaField(tag.substr(1));
    } else if(stdext::starts_with(tag, "&")) {
        g_lua.evaluateExpression(node->value<std::string>(), chunkName(*node));
        setLuaField(tag.substr(1));
    }
}

void UIWidget::parseBorderStyle(const QZMLNodePtr& node)
{
    const std::vector<std::string> words = stdext::split(node->value<std::string>(), " ");
    // The split is on spaces, so the colour has to be a single word. The count is checked before
    // either setter runs, and a malformed value leaves the border as it was.
    if(words.size() != 2)
        throw QZMLException(node, "border param must have its width followed by its color");
    // Both setters fill all four sides, so per-side widths and colours written earlier in the
    // style are replaced.
    setBorderWidth(stdext::string_cast<int>(words[0]));
    setBorderColor(stdext::string_cast<Color>(words[1]));
}

void UIWidget::parseSpacingStyle(const QZMLNodePtr& node, void (UIWidget::*setSides)(std::initializer_list<Side>, int))
{
    // A value with no words or more than four yields an empty list, and the current spacing stays.
    const std::vector<int> sides = fourSides(*node);
    if(sides.empty())
        return;
    // The setter gives one value to all the sides it receives, so it is called once per side.
    // Indexing by side needs the enumerators Top, Right, Bottom and Left to be 0 to 3 in that
    // order, as the arrays in drawBorder do.
    for(const Side side : {Top, Right, Bottom, Left})
        (this->*setSides)({side}, sides[side]);
}

void UIWidget::parseLayoutStyle(const QZMLNodePtr& node)
{
    // The type may be the node's own value or a "type" child, with the value taking precedence. If
    // neither is present, type stays empty, the current layout is kept and the sub-keys below
    // adjust that one.
    std::string type;
    if(node->hasValue())
        type = node->value<std::string>();
    else if(const QZMLNodePtr typeNode = node->get("type"))
        type = typeNode->value<std::string>();

    if(!type.empty()) {
        UILayoutPtr layout;
        if(type == "horizontalBox")
            layout = UILayoutPtr(new UIHorizontalLayout(self()));
        else if(type == "verticalBox")
            layout = UILayoutPtr(new UIVerticalLayout(self()));
        else if(type == "grid")
            layout = UILayoutPtr(new UIGridLayout(self()));
        else if(type == "anchor")
            layout = UILayoutPtr(new UIAnchorLayout(self()));
        else
            throw QZMLException(node, "cannot determine layout type");
        // The new layout must be in place before applyStyle, or the sub-keys would go to the old
        // one. An unknown type throws before this point and leaves the old layout installed.
        setLayout(layout);
    }
    // Sub-keys without a layout to read them are ignored.
    if(node->hasChildren() && m_layout)
        m_layout->applyStyle(node);
}

void UIWidget::parseAnchorStyle(const QZMLNodePtr& node)
{
    // What follows the prefix names the edge: "anchors.top" gives "top".
    const std::string edge = node->tag().substr(std::string("anchors.").size());
    if(!m_parent) {
        // A missing parent is an error just while the first style is pending; when a widget is
        // restyled later without a parent, its anchors are skipped.
        if(m_awaitingFirstStyle)
            throw QZMLException(node, "cannot create anchor, there is no parent widget!");
        return;
    }
    // Anchors are kept by the parent's layout, not by the widget's own, so the parent must already
    // have an anchor layout when the child is styled.
    const UILayoutPtr parentLayout = m_parent->getLayout();
    if(!parentLayout || !parentLayout->isUIAnchorLayout())
        throw QZMLException(node, "cannot create anchor, the parent widget doesn't use anchor layout!");

    const std::string value = node->value<std::string>();
    // "fill" and "centerIn" take the whole value as their target, with no edge after a dot.
    if(edge == "fill") {
        fill(value);
    } else if(edge == "centerIn") {
        centerIn(value);
    } else {
        const Fw::AnchorEdge anchoredEdge = Fw::translateAnchorEdge(edge);
        // Tested before the split, since "none" has no dot and would be rejected as an invalid
        // description.
        if(value == "none") {
            removeAnchor(anchoredEdge);
            return;
        }
        // "anchors.top: parent.bottom" splits into "parent" and "bottom", tying this widget's top
        // to the bottom of "parent". A target with a dot in its own name would give three parts
        // and throw.
        const std::vector<std::string> parts = stdext::split(value, ".");
        if(parts.size() != 2)
            throw QZMLException(node, "invalid anchor description");
        const Fw::AnchorEdge hookedEdge = Fw::translateAnchorEdge(parts[1]);
        if(anchoredEdge == Fw::AnchorNone)
            throw QZMLException(node, "invalid anchor edge");
        if(hookedEdge == Fw::AnchorNone)
            throw QZMLException(node, "invalid anchor target edge");
        addAnchor(anchoredEdge, parts[0], hookedEdge);
    }
}

void UIWidget::setIcon(const std::string& iconFile)
{
    // An empty name removes the icon without asking the texture manager, and drawIcon then returns
    // early.
    m_icon = iconFile.empty() ? nullptr : g_textures.getTexture(iconFile);
    // A clip rect that is already valid is kept, so "icon-clip" may stand before "icon" in a
    // style. Otherwise the clip covers the whole texture, which gives alignedIconPosition and
    // drawIcon a size to work with.
    if(m_icon && !m_iconClipRect.isValid())
        m_iconClipRect = Rect(0, 0, m_icon->getWidth(), m_icon->getHeight());
}

void UIWidget::drawSelf(Fw::DrawPane drawPane)
{
    if(!(drawPane & Fw::ForegroundPane))
        return;
    // The order of the calls is the stacking order: background lowest, then image, icon and text,
    // with the border over them all.
    if(m_backgroundColor.aF() > kMinimumBackgroundAlpha)
        drawBackground(m_rect);
    drawImage(m_rect);
    drawIcon(m_rect);
    drawText(m_rect);
    drawBorder(m_rect);
}

void UIWidget::drawBackground(const Rect& screenCoords)
{
    if(m_backgroundColor.aF() <= 0.0f)
        return;
    Rect drawRect = screenCoords;
    // The background rect is relative to the widget. Its corner shifts the fill even when its size
    // is not valid, in which case the widget's own size is kept: an offset of 5, 5 alone moves the
    // fill without shrinking it.
    drawRect.translate(m_backgroundRect.topLeft());
    if(m_backgroundRect.isValid())
        drawRect.setSize(m_backgroundRect.size());
    g_painter->setColor(m_backgroundColor);
    g_painter->drawFilledRect(drawRect);
}

void UIWidget::drawBorder(const Rect& screenCoords)
{
    // Right and bottom are the last pixels inside the rectangle, hence the 1 added or taken off
    // below. With left at 10 and a width of 2, the left side covers columns 10 to 11; with right
    // at 109, the right side covers 108 to 109.
    const int left = screenCoords.left();
    const int top = screenCoords.top();
    const int right = screenCoords.right();
    const int bottom = screenCoords.bottom();
    // Every side runs the rectangle's whole length: a later side covers the corners.
    const std::array<Rect, 4> sides = {
        Rect(Point(left, top), Point(right, top + m_borderWidth[Top] - 1)),
        Rect(Point(right - m_borderWidth[Right] + 1, top), Point(right, bottom)),
        Rect(Point(left, bottom - m_borderWidth[Bottom] + 1), Point(right, bottom)),
        Rect(Point(left, top), Point(left + m_borderWidth[Left] - 1, bottom)),
    };
    // This order must match that of the array above. It also settles the corners: left is painted
    // last and takes both of its corners, bottom takes the lower right one and right the upper
    // right one.
    for(const Side side : {Top, Right, Bottom, Left}) {
        // A width of 0 would put the far edge of the side's rectangle before its near edge, so
        // such sides are left out.
        if(m_borderWidth[side] <= 0)
            continue;
        g_painter->setColor(m_borderColor[side]);
        g_painter->drawFilledRect(sides[side]);
    }
}

Point UIWidget::alignedIconPosition(const Rect& screenCoords) const
{
    // One less than the size, because right and bottom are inclusive: a 16 pixel clip has w = 15,
    // and with right at 109 it starts at 94 and fills 94 to 109.
    const int w = m_iconClipRect.width() - 1;
    const int h = m_iconClipRect.height() - 1;
    const int left = screenCoords.left();
    const int top = screenCoords.top();
    const int right = screenCoords.right();
    const int bottom = screenCoords.bottom();
    // With left at 100, right at 139 and w = 15, integer division gives 119 - 7 = 112. The icon
    // covers 112 to 127, with 12 pixels free on either side.
    const int centreX = (left + right) / 2 - w / 2;
    const int centreY = (top + bottom) / 2 - h / 2;
    switch(m_iconAlign) {
    case Fw::AlignNone:
    case Fw::AlignCenter: return Point(centreX, centreY);
    case Fw::AlignTopLeft: return Point(left, top);
    case Fw::AlignTopRight: return Point(right - w, top);
    case Fw::AlignBottomLeft: return Point(left, bottom - h);
    case Fw::AlignBottomRight: return Point(right - w, bottom - h);
    case Fw::AlignTopCenter: return Point(centreX, top);
    case Fw::AlignBottomCenter: return Point(centreX, bottom - h);
    case Fw::AlignLeftCenter: return Point(left, centreY);
    case Fw::AlignRightCenter: return Point(right - w, centreY);
    default: return Point(0, 0);
    }
}

void UIWidget::drawIcon(const Rect& screenCoords)
{
    if(!m_icon)
        return;
    Rect drawRect;
    // A valid icon rect, relative to the widget, sets both place and size: the alignment is
    // ignored and the clipped part of the texture is scaled to fit. Without one, the icon is drawn
    // at the size of its clip.
    if(m_iconRect.isValid()) {
        drawRect = m_iconRect;
        drawRect.translate(screenCoords.topLeft());
    } else {
        const Point corner = alignedIconPosition(screenCoords);
        drawRect = Rect(corner, Point(corner.x + m_iconClipRect.width() - 1, corner.y + m_iconClipRect.height() - 1));
    }
    // The offset is added in both cases, on top of the icon rect or the alignment.
    drawRect.translate(m_iconOffset);
    g_painter->setColor(m_iconColor);
    g_painter->drawTexturedRect(drawRect, m_icon, m_iconClipRect);
}
