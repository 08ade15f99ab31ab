/*
 * Counts how often the program calls a fixed set of OpenGL functions, passing each call on to the
 * real one. Two X-macro lists drive everything: expanded with different macros, they yield an enum
 * of indices, a table of names and one forwarding function per entry, which share the array
 * s_counts. Functions in the first list are caught by the linker; those in the second only once
 * hookEntryPoints has swapped GLEW's pointers, which has to follow GLEW's initialisation. A test
 * then calls reset, draws, and reads count, total or summary.
 */
#include <tests/support/glcallcounter.h>

#include <GL/glew.h>

#include <cstring>

namespace test {

// The counted functions. GL 1.1 ones are wrapped at link time; the others are GLEW pointers.
#define ZX_WRAPPED_GL_FUNCTIONS(X)                                                                                     \
    X(void, glEnable, (GLenum cap), (cap))                                                                             \
    X(void, glDisable, (GLenum cap), (cap))                                                                            \
    X(void, glBlendFunc, (GLenum s, GLenum d), (s, d))                                                                 \
    X(void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                         \
    X(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                        \
    X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))                           \
    X(void, glBindTexture, (GLenum target, GLuint id), (target, id))                                                   \
    X(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                                     \
    X(void, glMatrixMode, (GLenum mode), (mode))                                                                       \
    X(void, glLoadMatrixf, (const GLfloat* m), (m))                                                                    \
    X(void, glEnableClientState, (GLenum array), (array))                                                              \
    X(void, glDisableClientState, (GLenum array), (array))                                                             \
    X(void, glVertexPointer, (GLint n, GLenum type, GLsizei stride, const void* p), (n, type, stride, p))              \
    X(void, glTexCoordPointer, (GLint n, GLenum type, GLsizei stride, const void* p), (n, type, stride, p))            \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                             \
    X(void, glBegin, (GLenum mode), (mode))                                                                            \
    X(void, glEnd, (), ())                                                                                             \
    X(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))                                                                \
    X(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))                                                              \
    X(void, glClear, (GLbitfield mask), (mask))                                                                        \
    X(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                                  \
    X(void, glGenTextures, (GLsizei n, GLuint * ids), (n, ids))                                                        \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* ids), (n, ids))                                                \
    X(void, glTexImage2D,                                                                                              \
      (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty, const void* p),                 \
      (t, l, i, w, h, b, f, ty, p))                                                                                    \
    X(void, glTexParameteri, (GLenum t, GLenum n, GLint v), (t, n, v))                                                 \
    X(void, glCopyTexSubImage2D, (GLenum t, GLint l, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h),      \
      (t, l, xo, yo, x, y, w, h))                                                                                      \
    X(void, glPixelStorei, (GLenum name, GLint value), (name, value))

// These entries carry GLEW's pointer type instead of a return type, because the functions
// generated from this list return void. A GL function that returns a value does not fit: its
// pointer type would not match the generated function, and hookEntryPoints would fail to compile.
#define ZX_POINTER_GL_FUNCTIONS(X)                                                                                     \
    X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))         \
    X(glBlendEquation, PFNGLBLENDEQUATIONPROC, (GLenum mode), (mode))                                                  \
    X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC, (GLenum target), (target))                                            \
    X(glGenBuffers, PFNGLGENBUFFERSPROC, (GLsizei n, GLuint * ids), (n, ids))                                          \
    X(glBindBuffer, PFNGLBINDBUFFERPROC, (GLenum target, GLuint id), (target, id))                                     \
    X(glBufferData, PFNGLBUFFERDATAPROC, (GLenum t, GLsizeiptr s, const void* d, GLenum u), (t, s, d, u))              \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC, (GLsizei n, const GLuint* ids), (n, ids))                               \
    X(glUseProgram, PFNGLUSEPROGRAMPROC, (GLuint program), (program))                                                  \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC, (GLuint program), (program))                                                \
    X(glUniform1i, PFNGLUNIFORM1IPROC, (GLint l, GLint v), (l, v))                                                     \
    X(glUniform1f, PFNGLUNIFORM1FPROC, (GLint l, GLfloat v), (l, v))                                                   \
    X(glUniform2f, PFNGLUNIFORM2FPROC, (GLint l, GLfloat x, GLfloat y), (l, x, y))                                     \
    X(glUniform4f, PFNGLUNIFORM4FPROC, (GLint l, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (l, x, y, z, w))         \
    X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC, (GLint l, GLsizei n, GLboolean t, const GLfloat* m),              \
      (l, n, t, m))                                                                                                    \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC, (GLenum unit), (unit))                                                  \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC,                                                             \
      (GLuint i, GLint n, GLenum type, GLboolean norm, GLsizei stride, const void* p), (i, n, type, norm, stride, p))  \
    X(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC, (GLuint i, GLfloat x, GLfloat y, GLfloat z, GLfloat w),               \
      (i, x, y, z, w))                                                                                                 \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC, (GLuint i), (i))                                    \
    X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC, (GLuint i), (i))                                  \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC, (GLenum target, GLuint id), (target, id))

namespace {

// Indices into s_counts and kNames. The wrapped functions come first, then the pointer ones, so
// k_glEnable is 0 and k_glDisable is 1.
enum CountedFunction {
#define ZX_ENUM_WRAPPED(ret, name, params, args) k_##name,
#define ZX_ENUM_POINTER(name, type, params, args) k_##name,
    // Standing last, kCountedFunctions equals the number of entries in both lists, so it sizes
    // s_counts and bounds the loops without being kept up by hand.
    ZX_WRAPPED_GL_FUNCTIONS(ZX_ENUM_WRAPPED) ZX_POINTER_GL_FUNCTIONS(ZX_ENUM_POINTER) kCountedFunctions
};

// Must expand the two lists in the same order as the enum, since kNames[i] labels s_counts[i]. The
// # operator takes the spelling of the argument before macro expansion, so GLEW's own macros for
// these names do not leak into the text.
const char* const kNames[] = {
#define ZX_NAME_WRAPPED(ret, name, params, args) #name,
#define ZX_NAME_POINTER(name, type, params, args) #name,
    ZX_WRAPPED_GL_FUNCTIONS(ZX_NAME_WRAPPED) ZX_POINTER_GL_FUNCTIONS(ZX_NAME_POINTER)};

// Plain integers without a lock: the counted GL calls and the functions that read or reset the
// counts belong on one thread.
int s_counts[kCountedFunctions] = {};

// Makes, for each pointer function, a slot for the real address and a replacement that counts and
// then forwards. The slot starts null, and the replacement calls it unchecked, so the replacement
// may only be installed after the slot is filled. GLAPIENTRY keeps the calling convention that
// GLEW's pointer types expect.
#define ZX_DEFINE_POINTER(name, type, params, args)                                                                    \
    type s_real_##name = nullptr;                                                                                      \
    void GLAPIENTRY counted_##name params                                                                              \
    {                                                                                                                  \
        ++s_counts[k_##name];                                                                                          \
        s_real_##name args;                                                                                            \
    }
ZX_POINTER_GL_FUNCTIONS(ZX_DEFINE_POINTER)

} // namespace

// Calls made through GLEW's pointers before this runs are not counted. It may run again, for
// instance after GLEW has loaded its pointers anew: the fresh addresses are then saved and
// replaced once more.
void GlCallCounter::hookEntryPoints()
{
// Used alone, name expands through GLEW's macro to its pointer variable, while counted_##name and
// s_real_##name use the plain spelling. A null pointer, meaning an entry point that was not
// loaded, stays null so that checks for its presence still work. The second test skips pointers
// already hooked: saving counted_ as the real function would make it call itself without end.
#define ZX_HOOK_POINTER(name, type, params, args)                                                                      \
    if(name && name != counted_##name) {                                                                               \
        s_real_##name = name;                                                                                          \
        name = counted_##name;                                                                                         \
    }
    ZX_POINTER_GL_FUNCTIONS(ZX_HOOK_POINTER)
}

// Clears the counts only; the hooks stay in place, so counting goes on from zero.
void GlCallCounter::reset()
{
    // s_counts is an array here, not a pointer, so sizeof covers every counter.
    std::memset(s_counts, 0, sizeof(s_counts));
}

// Looks the name up by its exact GL spelling. A result of 0 means the function is counted but was
// not called since the last reset, while -1 means it is in neither list, so a misspelt name cannot
// pass for an unused function.
int GlCallCounter::count(const std::string& function)
{
    for(int i = 0; i < kCountedFunctions; ++i) {
        if(function == kNames[i])
            return s_counts[i];
    }
    return -1;
}

// Adds up every counted call, not just draws. A quad sent as glBegin, four glVertex2f and glEnd
// adds 6, whereas one glDrawArrays adds 1.
int GlCallCounter::total()
{
    int sum = 0;
    for(int count : s_counts)
        sum += count;
    return sum;
}

// Lists the functions with a nonzero count in list order, not call order, each followed by a
// space. Two glEnable calls and one glClear give "glEnable=2 glClear=1 ", with the trailing space;
// no calls give an empty text.
std::string GlCallCounter::summary()
{
    std::string text;
    for(int i = 0; i < kCountedFunctions; ++i) {
        if(s_counts[i])
            text += std::string(kNames[i]) + "=" + std::to_string(s_counts[i]) + " ";
    }
    return text;
}

} // namespace test

// Link-time wrappers (ld --wrap=NAME sends every call of NAME to __wrap_NAME).
extern "C" {
// The linker resolves __real_NAME to the original function, so forwarding does not come back to
// the wrapper. Every entry needs its own --wrap option: without it __real_NAME stays undefined and
// the link fails. C linkage keeps the names unmangled, as the linker looks for them literally.
// Only references resolved in that link are redirected, so calls a GL library makes internally are
// not counted.
#define ZX_DEFINE_WRAPPED(ret, name, params, args)                                                                     \
    ret __real_##name params;                                                                                          \
    ret __wrap_##name params                                                                                           \
    {                                                                                                                  \
        ++test::s_counts[test::k_##name];                                                                              \
        return __real_##name args;                                                                                     \
    }
// Stands outside namespace test, hence the qualified names; the counters are still reachable there
// because their unnamed namespace is in this same source file.
ZX_WRAPPED_GL_FUNCTIONS(ZX_DEFINE_WRAPPED)
}
