# The bit32 module as a static library beside Lua, with the header Debian's packaging makes.
$CC -O2 -Wall -I"$ZX_PREFIX/include/lua5.1" -Ic-api -c lbitlib.c -o lbitlib.o
rm -f liblua5.1-bit32.a
$AR rcs liblua5.1-bit32.a lbitlib.o
cp liblua5.1-bit32.a "$ZX_PREFIX/lib/"
printf '%s\n\n%s\n' '/* The bit32 module, linked statically. */' 'extern int luaopen_bit32(lua_State*);' \
  >"$ZX_PREFIX/include/lua5.1/lua-bit32.h"
zx_write_pc lua5.1-bit32 5.3.0 '-I${includedir}/lua5.1' '-L${libdir} -llua5.1-bit32' && \
  sed -i 's/^Libs:/Requires: lua5.1\nLibs:/' "$ZX_PREFIX/lib/pkgconfig/lua5.1-bit32.pc"
