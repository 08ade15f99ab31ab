# The libraries only: no programs, tests or manuals. CROSS_COMPILE prefixes the tools and the
# -posix C compiler. The configuration folder stays OpenSSL's default for mingw, a folder only
# administrators can write.
CROSS_COMPILE="$ZX_HOST-" CC=gcc-posix AR=ar RANLIB=ranlib RC=windres \
  ./Configure mingw64 no-shared no-tests --prefix="$ZX_PREFIX" --libdir=lib
make -j "$ZX_JOBS" build_libs
make install_dev
