/*
 * Paces frames by waiting for the display after each swap, and falls back to a frame limit at the
 * refresh rate when that wait fails or does not hold frames back. afterSwap() is meant to follow
 * every swap: it measures windows of frames, rereads the refresh rate at intervals and, after a
 * while in the timed state, tries the display wait again.
 */
#include <framework/core/displaysync.h>

#include <framework/core/framecounter.h>
#include <framework/stdext/time.h>

void DisplaySync::setEnabled(bool on)
{
    m_enabled = on;
    m_timed = false;
    m_windowStart = 0;
    m_windowFrames = 0;
    if(!on)
        return;
    refreshRate();
    m_surface->setVerticalSync(false);
    m_background->setMaxFps(0);
}

int64 DisplaySync::afterSwap(int64 swapEnd)
{
    int64 end = swapEnd;
    if(!m_enabled)
        return end;

    if(!m_timed) {
        if(!m_surface->waitDisplayFlush())
            switchToTimed(swapEnd);
        end = stdext::micros();
    }

    // The first frame only opens the window, so kWindowFrames later ones span exactly that many
    // intervals.
    if(m_windowStart == 0) {
        m_windowStart = end;
        m_windowFrames = 0;
    } else if(++m_windowFrames >= kWindowFrames) {
        // Frames that arrive in less than 55 % of a refresh period are not held back.
        const double average = static_cast<double>(end - m_windowStart) / kWindowFrames;
        // At 60 Hz the limit is 550000 / 60, about 9167 microseconds, against a full period of
        // 16667.
        if(!m_timed && 550000.0 / m_refreshRate > average)
            switchToTimed(end);
        m_windowStart = end;
        m_windowFrames = 0;
    }

    if(end - m_refreshCheckedAt > kRefreshCheckInterval) {
        const int previous = m_refreshRate;
        refreshRate();
        // The limit follows the display only in the timed state; otherwise the wait does the
        // pacing.
        if(m_timed && m_refreshRate != previous)
            m_background->setMaxFps(m_refreshRate);
    }

    if(m_timed && end - m_timedSince > kTimedRetryInterval) {
        m_timed = false;
        m_background->setMaxFps(0);
        // The next frame opens a new window, so frames paced by the limit do not count towards the
        // new attempt.
        m_windowStart = 0;
    }
    return end;
}

DisplaySync::Mode DisplaySync::mode() const
{
    if(m_enabled)
        return m_timed ? Mode::DisplayTimed : Mode::Display;
    return m_background->getMaxFps() > 0 ? Mode::Limit : Mode::Unlimited;
}

std::string DisplaySync::modeName(Mode mode)
{
    switch(mode) {
    case Mode::Display: return "display";
    case Mode::DisplayTimed: return "display-timed";
    case Mode::Limit: return "limit";
    case Mode::Unlimited: break;
    }
    return "unlimited";
}

void DisplaySync::refreshRate()
{
    const int rate = m_surface->queryRefreshRate();
    // Rates outside 24 to 1000, including 0, become 60, which also keeps the division in
    // afterSwap() away from zero.
    m_refreshRate = rate >= 24 && rate <= 1000 ? rate : 60;
    m_refreshCheckedAt = stdext::micros();
}

void DisplaySync::switchToTimed(int64 at)
{
    m_timed = true;
    m_timedSince = at;
    m_background->setMaxFps(m_refreshRate);
}
