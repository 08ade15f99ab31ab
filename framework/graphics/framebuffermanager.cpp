/*
 * Hands out frame buffers while holding a reference to each of them, so a buffer made by
 * createFrameBuffer lives at least until terminate clears the list, even after its requester lets
 * go.
 */
#include <framework/graphics/framebuffermanager.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>

FrameBufferManager g_framebuffers ZX_SINGLETON_ORDER(FrameBuffers);
static SingletonMark s_frameBuffersMark ZX_SINGLETON_ORDER(FrameBuffers)("g_framebuffers");

void FrameBufferManager::init()
{
    m_temporaryFramebuffer = FrameBufferPtr(new FrameBuffer);
}

void FrameBufferManager::terminate()
{
    m_framebuffers.clear();
    m_temporaryFramebuffer = nullptr;
}

FrameBufferPtr FrameBufferManager::createFrameBuffer()
{
    FrameBufferPtr framebuffer(new FrameBuffer);
    m_framebuffers.push_back(framebuffer);
    return framebuffer;
}
