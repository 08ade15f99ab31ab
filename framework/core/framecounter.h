#pragma once

#include <framework/stdext/types.h>

// Paces one draw pane: says when the pane may draw again, keeps the cadence of a fixed frame
// rate and counts the frames of each second. Every time is the frame time of g_clock in
// microseconds, which moves only at Clock::update.
class FrameCounter
{
public:
    static constexpr int kMaxFpsLimit = 1000;

    FrameCounter();

    // Clamps the limit to 0..1000 (0 or less = unlimited), lets the next frame draw at once and
    // returns the interval between frames.
    int64 setMaxFps(int maxFps);
    bool canRender() const;
    void processNextFrame();
    // Refreshes the measurements; true exactly when a new full second was taken.
    bool update();
    // Time left to the next frame (negative when late); 0 when unlimited.
    int32 remainingTicks() const;
    float getFrameTimePercent() const;

    int getFps() const { return m_fps; }
    int getMaxFps() const { return m_maxFps; }
    int getFrames() const { return m_frames; }
    float getPartialFps() const { return m_partialFps; }
    int64 getFrameInterval() const { return m_frameInterval; }
    int64 getAverageFrameTime() const { return m_averageFrameTime; }
    int64 getNextFrameAt() const { return m_nextFrameAt; }

private:
    int32 m_frames = 0;
    int32 m_partialFrames = 0;
    float m_partialFps = 0;
    int64 m_frameTimeSum = 0;
    int64 m_averageFrameTime = 0;
    int64 m_lastFrameAt = 0;
    int64 m_nextFrameAt = 0;
    int32 m_fps = 0;
    int32 m_maxFps = 0;
    int64 m_frameInterval = 0;
    int64 m_lastSecondAt = 0;
    int64 m_lastPartialAt = 0;
};
