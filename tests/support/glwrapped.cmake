# The GL 1.1 functions that glcounter/glcallcounter.cpp counts (the list there must match): every
# executable that links zx_test_glcounter is linked with --wrap for each.
set(ZX_WRAPPED_GL_FUNCTIONS
  glEnable glDisable glBlendFunc glScissor glViewport glColorMask glBindTexture glColor4f
  glMatrixMode glLoadMatrixf glEnableClientState glDisableClientState glVertexPointer
  glTexCoordPointer glDrawArrays glBegin glEnd glVertex2f glTexCoord2f glClear glClearColor
  glGenTextures glDeleteTextures glTexImage2D glTexParameteri glCopyTexSubImage2D glPixelStorei)
