// The drawing of one frame: which panes are drawn, from where, and the frame's record.
#include <framework/core/graphicalapplication.h>

#include <framework/core/framehooks.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/ui/uimanager.h>
#include <framework/platform/platformwindow.h>
#include <framework/stdext/time.h>

// Decides first which panes are due and whether the cache serves, then draws, lets the hooks add
// their layer, and swaps. The times around the swap go to recordFrameTiming.
void GraphicalApplication::drawFrame()
{
    // A cache is only worth it while the foreground has a rate of its own below the background's:
    // when it is due in every background frame anyway, copying it out and back is pure cost.
    const int foregroundMaxFps = m_foregroundFrameCounter.getMaxFps();
    const int backgroundMaxFps = m_backgroundFrameCounter.getMaxFps();
    // Limits of 60 and 60 keep pace, so no cache is used; 30 against 60 uses it if the backbuffer
    // can be cached. An unlimited background, 0, is never kept pace with.
    const bool foregroundKeepsPace = backgroundMaxFps != 0 && foregroundMaxFps >= backgroundMaxFps;
    const bool cacheForeground =
        g_graphics.canCacheBackbuffer() && foregroundMaxFps != 0 && !foregroundKeepsPace && m_foregroundCache;
    const bool foregroundDue = m_mustRepaint || m_foregroundFrameCounter.canRender();
    const bool arenaOwnsFrame = m_frameHooks && m_frameHooks->ownsFrame();

    // Cleared before drawing, so a repaint asked for while the panes render stays pending for the
    // next frame.
    if(foregroundDue)
        m_mustRepaint = false;
    const int64 frameStart = stdext::micros();
    if(foregroundDue)
        drawForegroundDue(arenaOwnsFrame, cacheForeground);
    else
        drawForegroundNotDue(arenaOwnsFrame, cacheForeground);

    if(m_frameHooks)
        m_frameHooks->render();

    const int64 swapStart = stdext::micros();
    m_window->swapBuffers();
    const int64 swapEnd = stdext::micros();
    recordFrameTiming(frameStart, swapStart, swapEnd, foregroundDue);
}

void GraphicalApplication::drawForegroundDue(bool arenaOwnsFrame, bool cacheForeground)
{
    if(arenaOwnsFrame) {
        m_backgroundFrameCounter.processNextFrame();
        m_foregroundFrameCounter.processNextFrame();
        // Neither pane was rendered, so the request stays set and the foreground is drawn in the
        // first frame the arena does not own.
        m_mustRepaint = true;
    } else if(cacheForeground) {
        const Rect rect(Point(0, 0), g_painter->getResolution());
        m_foregroundFrameCounter.processNextFrame();
        // The foreground is drawn alone on a transparent screen with alpha written, so the copy
        // keeps its see-through parts. The screen is then cleared to black before the background
        // goes on it, followed by the copy.
        g_painter->setAlphaWriting(true);
        g_painter->clear(Color::alpha);
        g_ui.render(Fw::ForegroundPane);
        m_foregroundCache->copyFromScreen(rect);
        g_painter->clear(Color::black);
        g_painter->setAlphaWriting(false);
        drawBackgroundWithCache(rect);
    } else {
        drawBothPanes();
    }
}

void GraphicalApplication::drawForegroundNotDue(bool arenaOwnsFrame, bool cacheForeground)
{
    if(arenaOwnsFrame)
        m_backgroundFrameCounter.processNextFrame();
    else if(cacheForeground)
        drawBackgroundWithCache(Rect(Point(0, 0), g_painter->getResolution()));
    else
        drawBothPanes();
}

// Without a cache the last foreground image cannot be laid over a new background, so both panes
// are rendered even if only the background was due.
void GraphicalApplication::drawBothPanes()
{
    m_foregroundFrameCounter.processNextFrame();
    m_backgroundFrameCounter.processNextFrame();
    g_ui.render(Fw::BothPanes);
}

void GraphicalApplication::drawBackgroundWithCache(const Rect& rect)
{
    m_backgroundFrameCounter.processNextFrame();
    g_ui.render(Fw::BackgroundPane);
    // A color or opacity left over from rendering the pane would tint or fade the cached image.
    g_painter->setColor(Color::white);
    g_painter->setOpacity(1.0f);
    g_painter->drawTexturedRect(rect, m_foregroundCache, rect);
}

void GraphicalApplication::recordFrameTiming(int64 frameStart, int64 swapStart, int64 swapEnd, bool foreground)
{
    const int64 end = m_displaySync.afterSwap(swapEnd);
    if(m_frameTrace.isEnabled()) {
        FrameTraceRecord record;
        record.t_us = end;
        // The first frame has no earlier one to measure from and records 0.
        record.interval_us = m_lastPresentAt != 0 ? end - m_lastPresentAt : 0;
        record.render_us = swapStart - frameStart;
        record.swap_us = swapEnd - swapStart;
        record.flush_us = end - swapEnd;
        record.mode = static_cast<int64>(m_displaySync.mode());
        record.refresh_hz = m_displaySync.getRefreshRate();
        record.foreground = foreground ? 1 : 0;
        m_frameTrace.record(record);
    }
    m_lastPresentAt = end;
}
