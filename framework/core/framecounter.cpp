/*
 * Turns a frame-rate limit into a schedule of due times and measures the rate reached. Each drawn
 * frame is reported through processNextFrame, which counts it and moves the due time that
 * canRender and remainingTicks compare with the clock. update turns the counts into rates and
 * starts them over.
 */
#include <framework/core/framecounter.h>

#include <algorithm>
#include <cstdlib>

#include <framework/core/clock.h>

namespace {

int64 frameTime()
{
    return g_clock.micros();
}

constexpr int64 kPartialInterval = 41000;
constexpr int64 kSecond = 1000000;

} // namespace

FrameCounter::FrameCounter()
{
    m_lastSecondAt = frameTime();
    m_lastPartialAt = m_lastSecondAt;
}

int64 FrameCounter::setMaxFps(int maxFps)
{
    m_maxFps = std::clamp(maxFps, 0, kMaxFpsLimit);
    m_frameInterval = m_maxFps > 0 ? kSecond / m_maxFps : 0;
    // Zero is already past, so the next frame is due at once; processNextFrame then starts the
    // cadence from that frame.
    m_nextFrameAt = 0;
    return m_frameInterval;
}

bool FrameCounter::canRender() const
{
    return m_maxFps == 0 || frameTime() >= m_nextFrameAt;
}

void FrameCounter::processNextFrame()
{
    const int64 now = frameTime();
    ++m_frames;
    ++m_partialFrames;
    m_frameTimeSum += now - m_lastFrameAt;
    m_lastFrameAt = now;

    // With an interval of 16666 and a due time of 100000, a frame at 110000 sets the next to
    // 116666, while one at 140000 sets it to 156666.
    if(m_frameInterval > 0) {
        // A frame less than two intervals late keeps the cadence; a very late or an early
        // (repaint) frame restarts it from now.
        if(now >= m_nextFrameAt + 2 * m_frameInterval || m_nextFrameAt > now)
            m_nextFrameAt = now + m_frameInterval;
        else
            m_nextFrameAt += m_frameInterval;
    }
}

bool FrameCounter::update()
{
    const int64 now = frameTime();
    const int64 sincePartial = now - m_lastPartialAt;
    if(sincePartial > kPartialInterval && m_partialFrames > 0) {
        m_partialFps = static_cast<float>(m_partialFrames) / (static_cast<float>(sincePartial) / 1000000.0f);
        m_lastPartialAt = now;
        m_partialFrames = 0;
    }

    if(now - m_lastSecondAt > kSecond - 1) {
        m_fps = m_frames;
        m_averageFrameTime = m_frames > 0 ? m_frameTimeSum / m_frames : 0;
        m_lastSecondAt = now;
        m_frames = 0;
        m_frameTimeSum = 0;
        return true;
    }
    return false;
}

int32 FrameCounter::remainingTicks() const
{
    if(m_maxFps == 0)
        return 0;
    return static_cast<int32>(m_nextFrameAt - frameTime());
}

float FrameCounter::getFrameTimePercent() const
{
    if(m_frameInterval == 0)
        return 100.0f;
    // At an interval of 16666, an average of 20000 gives about 80 percent; above twice the
    // interval the result turns negative.
    const int64 deviation = std::llabs(m_frameInterval - m_averageFrameTime);
    return static_cast<float>(m_frameInterval - deviation) * 100.0f / static_cast<float>(m_frameInterval);
}
