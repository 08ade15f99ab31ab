#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>

// Frame buffers have no placeholder of their own; their place in the order is kept.
static SingletonMark s_frameBuffersMark ZX_SINGLETON_ORDER(FrameBuffers)("g_framebuffers");
