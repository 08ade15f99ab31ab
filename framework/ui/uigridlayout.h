#pragma once

#include <framework/stdext/size.h>
#include <framework/ui/uilayout.h>

// Places the visible children in equal cells, row by row from the padding rectangle's
// top-left corner; in flow mode the number of columns follows the available width.
class UIGridLayout : public UILayout
{
public:
    using UILayout::UILayout;

    void applyStyle(const QZMLNodePtr& styleNode) override;
    void addWidget(const UIWidgetPtr& widget) override { update(); }
    void removeWidget(const UIWidgetPtr& widget) override { update(); }
    bool isUIGridLayout() override { return true; }

    void setCellSize(const Size& size);
    void setCellWidth(int width);
    void setCellHeight(int height);
    void setCellSpacing(int spacing);
    void setNumColumns(int columns);
    void setNumLines(int lines);
    void setAutoSpacing(bool autoSpacing);
    void setFitChildren(bool fitChildren);
    void setFlow(bool flow);

    Size getCellSize() const { return m_cellSize; }
    int getCellSpacing() const { return m_cellSpacing; }
    int getNumColumns() const { return m_numColumns; }
    int getNumLines() const { return m_numLines; }

protected:
    bool internalUpdate() override;

private:
    // The columns of this pass; sets computed when they came from the width as is.
    int columnsForPass(int paddingWidth, int spacing, int childCount, bool& computed);

    Size m_cellSize{16, 16};
    int m_cellSpacing = 0;
    int m_numColumns = 1;
    int m_numLines = 0;
    bool m_autoSpacing = false;
    bool m_fitChildren = false;
    bool m_flow = false;
};
