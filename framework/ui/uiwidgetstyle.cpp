// UIWidget style application: a node's "!" expressions, the parsers of the style parts, the
// state blocks merged at every state change and the operations that set or merge the style.
#include <framework/ui/uiwidget.h>

#include <framework/core/eventdispatcher.h>
#include <framework/core/graphicalapplication.h>
#include <framework/core/logger.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/format.h>
#include <framework/stdext/string.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uitranslator.h>

// Applies style nodes to the widget and layers state blocks over them. Each application evaluates
// the expressions, runs the native parsers and then the Lua handler. The full style is kept, and
// updateStyle builds a second node from it with the blocks that match the current states. That
// node is remembered, so the next state change knows which values to put back. Setting or merging
// a style therefore ends with updateStyle.
void UIWidget::applyStyle(const QZMLNodePtr& styleNode)
{
    if(m_destroyed || !styleNode || !styleNode->hasChildren())
        return;

    // Tells updateStyle that a style is being applied, so a state change raised by a parser can be
    // put off.
    m_styleLoading = true;
    try {
        evaluateStyleExpressions(styleNode);
        onStyleApply(styleNode->tag(), styleNode);
        callLuaField("onStyleApply", styleNode->tag(), styleNode);
        // Automatic focus is considered once, at the first style, when the focus and visibility
        // settings have been read.
        if(m_awaitingFirstStyle && m_parent)
            takeFirstStyleFocus();
        m_awaitingFirstStyle = false;
    } catch(const stdext::exception& e) {
        g_logger.logWithCaller(Fw::LogError, stdext::format("failed to apply style to widget '%s': %s", m_id, e.what()),
                               "UIWidget::applyStyle");
    }
    m_styleLoading = false;
}

// The node is rewritten in place, so each expression of a node is evaluated once.
void UIWidget::evaluateStyleExpressions(const QZMLNodePtr& styleNode)
{
    for(const QZMLNodePtr& node : styleNode->children()) {
        const std::string tag = node->tag();
        if(!stdext::starts_with(tag, "!"))
            continue;
        // Wrapped in tostring so that numbers and booleans also arrive as text: a tag "!width"
        // with the value "10 * 2" becomes "width" with "20".
        const std::string expression = "tostring(" + node->value<std::string>() + ")";
        g_lua.evaluateExpression(expression, "@" + node->source() + ": [" + tag + "]");
        const std::string value = g_lua.isString() ? g_lua.toString() : std::string();
        g_lua.pop();
        // Dropping the "!" makes the node an ordinary property that the parsers can read and a
        // later pass will not evaluate again.
        node->setTag(tag.substr(1));
        node->setValue(value);
    }
}

void UIWidget::takeFirstStyleFocus()
{
    if(!m_focusable || !m_visible || !m_enabled)
        return;
    const Fw::AutoFocusPolicy policy = m_parent->getAutoFocusPolicy();
    // With the last policy each newly styled child takes the focus, so the latest one keeps it;
    // with the first policy a child takes it only while no sibling has it.
    if(policy == Fw::AutoFocusLast || (policy == Fw::AutoFocusFirst && !m_parent->getFocusedChild()))
        focus();
}

void UIWidget::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    if(m_destroyed)
        return;
    if(const QZMLNodePtr idNode = styleNode->get("id"))
        setId(idNode->value<std::string>());
    parseBaseStyle(styleNode);
    parseImageStyle(styleNode);
    parseTextStyle(styleNode);
    g_app.repaint();
}

// All words must hold: "hover !disabled" needs the hover bit set and the disabled bit clear.
// Blanks are skipped, and a block without words matches.
bool UIWidget::matchesStateBlock(const std::string& words)
{
    for(const std::string& word : stdext::split(words, " ")) {
        if(word.empty())
            continue;
        const bool negated = word[0] == '!';
        const bool on = hasState(Fw::translateWidgetState(negated ? word.substr(1) : word));
        if(on == negated)
            return false;
    }
    return true;
}

void UIWidget::updateStyle()
{
    if(m_destroyed)
        return;
    // A state change inside a style application is merged once, at the dispatcher's next turn.
    if(m_styleLoading && !m_styleUpdateScheduled) {
        const UIWidgetPtr widget = self();
        g_dispatcher.addEvent([widget] {
            // Cleared first, so the update itself may schedule another one.
            widget->m_styleUpdateScheduled = false;
            widget->updateStyle();
        });
        m_styleUpdateScheduled = true;
        return;
    }
    if(!m_style)
        return;

    const QZMLNodePtr stateStyle = QZMLNode::create();
    // What the previous state blocks changed goes back to the style's own value.
    if(m_stateStyle) {
        // Originals go in before the matching blocks, so a block that still applies overrides
        // them. If the style has a white colour and its hover block a red one, leaving hover finds
        // the colour in the old state node and restores white.
        for(const QZMLNodePtr& changed : m_stateStyle->children()) {
            if(const QZMLNodePtr original = m_style->get(changed->tag()))
                stateStyle->addChild(original->clone());
        }
    }
    // Blocks are merged in the order of the style, so they build on one another when several
    // match.
    for(const QZMLNodePtr& block : m_style->children()) {
        if(stdext::starts_with(block->tag(), "$") && matchesStateBlock(block->tag().substr(1)))
            stateStyle->merge(block);
    }
    // With nothing to restore and no match the node is empty, and applyStyle returns at once.
    applyStyle(stateStyle);
    m_stateStyle = stateStyle;
}

void UIWidget::setStyle(const std::string& styleName)
{
    const QZMLNodePtr styleNode = g_ui.getStyle(styleName);
    if(!styleNode) {
        g_logger.logWithCaller(Fw::LogError,
                               stdext::format("unable to retrieve style '%s': not a defined style", styleName),
                               "UIWidget::setStyle");
        return;
    }
    // Cloned because applying a style rewrites its expressions in place, which would alter the
    // shared definition for other widgets.
    const QZMLNodePtr style = styleNode->clone();
    applyStyle(style);
    m_style = style;
    updateStyle();
}

// Keeps the given node itself, not a copy, so the caller shares it and sees its expressions
// replaced by their values.
void UIWidget::setStyleFromNode(const QZMLNodePtr& styleNode)
{
    applyStyle(styleNode);
    m_style = styleNode;
    updateStyle();
}

void UIWidget::mergeStyle(const QZMLNodePtr& styleNode)
{
    // Applied before the copying below, so the clones carry evaluated values and plain tags.
    applyStyle(styleNode);
    // Without a style of its own the widget takes the node as its style.
    if(!m_style) {
        m_style = styleNode;
    } else {
        for(const QZMLNodePtr& node : styleNode->children())
            m_style->addChild(node->clone());
    }
    updateStyle();
}
