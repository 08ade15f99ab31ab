#pragma once

#include <vector>

#include <framework/ui/uianchor.h>

// The anchors of one widget, at most one per anchored edge, in the order they were added.
class UIAnchorGroup : public stdext::shared_object
{
public:
    void addAnchor(const UIAnchorPtr& anchor);

    const std::vector<UIAnchorPtr>& getAnchors() const { return m_anchors; }
    bool isUpdated() const { return m_updated; }
    void setUpdated(bool updated) { m_updated = updated; }
    // Set while the group's widget is being placed, so a cycle through it is caught.
    bool isUpdating() const { return m_updating; }
    void setUpdating(bool updating) { m_updating = updating; }

private:
    std::vector<UIAnchorPtr> m_anchors;
    bool m_updated = true;
    bool m_updating = false;
};

using UIAnchorGroupPtr = stdext::shared_object_ptr<UIAnchorGroup>;
