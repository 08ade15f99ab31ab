# The libraries only: no programs, tests or manuals. CROSS_COMPILE prefixes the tools and the
# -posix C compiler.
CROSS_COMPILE="$ZX_HOST-" CC=gcc-posix AR=ar RANLIB=ranlib RC=windres \
  ./Configure mingw64 no-shared no-tests --prefix="$ZX_PREFIX" --libdir=lib --openssldir="$ZX_PREFIX/ssl"
make -j "$ZX_JOBS" build_libs
make install_dev
