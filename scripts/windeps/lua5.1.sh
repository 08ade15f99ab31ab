# Lua 5.1 as one static library. LUA_BUILD_AS_DLL marks the API dllexport, so an executable that
# links the whole archive exports it and native modules bind to that executable's interpreter.
cd src
core="lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate lstring
  ltable ltm lundump lvm lzio lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib
  loadlib linit"
for f in $core; do
  echo "$CC -O2 -Wall -DLUA_BUILD_AS_DLL -c $f.c -o $f.o"
done | xargs -P "$ZX_JOBS" -I{} sh -c {}
rm -f liblua5.1.a
$AR rcs liblua5.1.a $(for f in $core; do echo $f.o; done)
mkdir -p "$ZX_PREFIX/include/lua5.1" "$ZX_PREFIX/lib"
cp lua.h luaconf.h lualib.h lauxlib.h ../etc/lua.hpp "$ZX_PREFIX/include/lua5.1/"
cp liblua5.1.a "$ZX_PREFIX/lib/"
zx_write_pc lua5.1 5.1.5 '-I${includedir}/lua5.1' '-L${libdir} -llua5.1'
