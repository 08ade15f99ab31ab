#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>

// Frame buffers have no placeholder of their own; their place in the order is kept. Nothing
// calls into this unit, so the library's link options name this symbol to keep it linked.
static SingletonMark s_frameBuffersMark ZX_SINGLETON_ORDER(FrameBuffers)("g_framebuffers");
extern "C" const char* const zx_frameBuffersPlace = "g_framebuffers";
