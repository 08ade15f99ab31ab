#pragma once

#include <vector>

#include <framework/graphics/framebuffer.h>

// Makes the client's frame buffers, keeps one for short drawing tasks, and lets them all go
// when graphics stops.
class FrameBufferManager
{
public:
    void init();
    void terminate();

    FrameBufferPtr createFrameBuffer();
    const FrameBufferPtr& getTemporaryFrameBuffer() const { return m_temporaryFramebuffer; }

private:
    FrameBufferPtr m_temporaryFramebuffer;
    std::vector<FrameBufferPtr> m_framebuffers;
};

extern FrameBufferManager g_framebuffers;
