/*
 * Runs the layout passes: update calls the subclass's internalUpdate and then tells the parent
 * widget, while updateLater queues one such pass on the dispatcher. The disable counter and the
 * running and scheduled flags decide whether a request runs, waits or is dropped.
 */
#include <framework/ui/uilayout.h>

#include <algorithm>

#include <framework/core/eventdispatcher.h>
#include <framework/ui/uiwidget.h>

UILayout::UILayout(UIWidgetPtr parentWidget) : m_parentWidget(std::move(parentWidget)) {}

UILayout::~UILayout() = default;

void UILayout::setParent(UIWidgetPtr parentWidget)
{
    m_parentWidget = std::move(parentWidget);
}

UIWidgetPtr UILayout::getParentWidget() const
{
    return m_parentWidget;
}

void UILayout::update()
{
    if(!m_parentWidget || m_updateDisabled != 0)
        return;
    if(m_updating) {
        // A request from inside an update (onLayoutUpdate, a child's geometry) waits one turn.
        updateLater();
        return;
    }
    // Keeps the layout alive to the end of the pass, even if a handler lets go of it.
    const UILayoutPtr self = static_self_cast<UILayout>();
    m_updating = true;
    internalUpdate();
    if(const UIWidgetPtr parent = m_parentWidget)
        parent->onLayoutUpdate();
    m_updating = false;
}

void UILayout::updateLater()
{
    if(m_updateDisabled != 0 || m_updateScheduled || !m_parentWidget)
        return;
    const UILayoutPtr self = static_self_cast<UILayout>();
    g_dispatcher.addEvent([self] {
        self->m_updateScheduled = false;
        self->update();
    });
    m_updateScheduled = true;
}

void UILayout::enableUpdates()
{
    // Stops at zero, so an extra enable cannot cancel a later disable. No pass starts here:
    // requests made while disabled were dropped, so the caller must ask again.
    m_updateDisabled = std::max(0, m_updateDisabled - 1);
}

void UILayout::resizeParentLater(int size, bool vertical)
{
    const UIWidgetPtr parent = m_parentWidget;
    if(size == (vertical ? parent->getHeight() : parent->getWidth()))
        return;
    g_dispatcher.addEvent([parent, size, vertical] {
        if(vertical)
            parent->setHeight(size);
        else
            parent->setWidth(size);
    });
}
