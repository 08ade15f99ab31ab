#pragma once

#include <framework/ui/uiwidget.h>

// Backgrounds fainter than this are not drawn.
constexpr float kMinimumFrameBackgroundAlpha = 0.003f;

// A widget's own parts in its foreground pane around what it shows: the background and image
// under `content`, the border, icon and text over it.
template<typename Content>
void drawWidgetFrame(UIWidget& widget, Fw::DrawPane drawPane, const Content& content)
{
    if(!(drawPane & Fw::ForegroundPane))
        return;
    const Rect rect = widget.getRect();
    if(widget.getBackgroundColor().aF() > kMinimumFrameBackgroundAlpha)
        widget.drawBackground(rect);
    widget.drawImage(rect);
    content();
    widget.drawBorder(rect);
    widget.drawIcon(rect);
    widget.drawText(rect);
}
