# libdeflate's make names its static library for Windows libdeflatestatic.lib: installed as
# libdeflate.a so that -ldeflate finds it.
make -j "$ZX_JOBS" CC="$CC" AR="$AR" libdeflatestatic.lib
mkdir -p "$ZX_PREFIX/include" "$ZX_PREFIX/lib"
cp libdeflate.h "$ZX_PREFIX/include/"
cp libdeflatestatic.lib "$ZX_PREFIX/lib/libdeflate.a"
zx_write_pc libdeflate 1.14 '-I${includedir}' '-L${libdir} -ldeflate'
