# GLEW as a static library: every user compiles with GLEW_STATIC (in glew.pc). The system's
# OpenGL is opengl32; gl.pc names it so the build finds it as it finds Mesa's on Linux.
make -j "$ZX_JOBS" SYSTEM=linux-mingw64 HOST="$ZX_HOST" CC="$CC" LD="$CC" AR="$AR" \
  STRIP= glew.lib.static
mkdir -p "$ZX_PREFIX/include/GL" "$ZX_PREFIX/lib"
cp include/GL/glew.h include/GL/wglew.h "$ZX_PREFIX/include/GL/"
cp lib/libglew32.a "$ZX_PREFIX/lib/"
zx_write_pc gl 0 '' '-lopengl32'
zx_write_pc glew 2.2.0 '-I${includedir} -DGLEW_STATIC' '-L${libdir} -lglew32' && \
  sed -i 's/^Libs:/Requires: gl\nLibs:/' "$ZX_PREFIX/lib/pkgconfig/glew.pc"
