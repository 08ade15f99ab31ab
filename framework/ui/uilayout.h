#pragma once

#include <framework/lua/luaobject.h>
#include <framework/qzml/qzmldeclarations.h>
#include <framework/ui/declarations.h>

// Places the children of one widget, its parent widget. Updates run at once through update,
// or once at the dispatcher's next turn through updateLater; a counter holds them off for
// bulk changes, and an update asked for while one runs is deferred.
class UILayout : public LuaObject
{
public:
    explicit UILayout(UIWidgetPtr parentWidget);
    ~UILayout() override;

    virtual void applyStyle(const QZMLNodePtr& styleNode) {}
    virtual void addWidget(const UIWidgetPtr& widget) {}
    virtual void removeWidget(const UIWidgetPtr& widget) {}
    virtual bool isUIAnchorLayout() { return false; }
    virtual bool isUIBoxLayout() { return false; }
    virtual bool isUIHorizontalLayout() { return false; }
    virtual bool isUIVerticalLayout() { return false; }
    virtual bool isUIGridLayout() { return false; }

    void update();
    void updateLater();
    void disableUpdates() { ++m_updateDisabled; }
    void enableUpdates();
    void setParent(UIWidgetPtr parentWidget);

    UIWidgetPtr getParentWidget() const;
    bool isUpdateDisabled() const { return m_updateDisabled > 0; }
    bool isUpdating() const { return m_updating; }

protected:
    // Places the children; true when any child's rectangle changed.
    virtual bool internalUpdate() { return false; }
    // Sets the parent's height or width at the dispatcher's next turn (fit children).
    void resizeParentLater(int size, bool vertical);

    UIWidgetPtr m_parentWidget;

private:
    int m_updateDisabled = 0;
    bool m_updating = false;
    bool m_updateScheduled = false;
};
