# The GL 1.1 functions that tests/support/glcontext.cpp counts: every executable that uses its
# call counter links with --wrap for each (the list there must match).
set(ZX_WRAPPED_GL_FUNCTIONS
  glEnable glDisable glBlendFunc glScissor glViewport glColorMask glBindTexture glColor4f
  glMatrixMode glLoadMatrixf glEnableClientState glDisableClientState glVertexPointer
  glTexCoordPointer glDrawArrays glBegin glEnd glVertex2f glTexCoord2f glClear glClearColor
  glGenTextures glDeleteTextures glTexImage2D glTexParameteri glCopyTexSubImage2D glPixelStorei)

# zx_wrap_gl_calls(<target>): routes the target's GL 1.1 calls through the call counter.
function(zx_wrap_gl_calls target)
  foreach(function IN LISTS ZX_WRAPPED_GL_FUNCTIONS)
    target_link_options(${target} PRIVATE "LINKER:--wrap=${function}")
  endforeach()
endfunction()
