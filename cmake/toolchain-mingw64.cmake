# Cross build for 64-bit Windows with mingw-w64 (Debian's g++-mingw-w64-x86-64-posix).
#
# The -posix compilers use the POSIX thread model: the win32 one has no std::mutex,
# std::condition_variable, std::shared_mutex or std::future. Every program links -static, so it
# imports only system DLLs.
#
# The libraries come from the prefix that scripts/windeps.sh builds. Its path is
# ZX_WINDEPS_PREFIX (a cache variable or the environment), else the link the script keeps at
# zorvanex/windeps in $XDG_CACHE_HOME (default $HOME/.cache), pointing at the newest complete
# prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZX_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ZX_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZX_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT ZX_WINDEPS_PREFIX)
  if(DEFINED ENV{ZX_WINDEPS_PREFIX})
    set(ZX_WINDEPS_PREFIX $ENV{ZX_WINDEPS_PREFIX})
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(ZX_WINDEPS_PREFIX $ENV{XDG_CACHE_HOME}/zorvanex/windeps)
  else()
    set(ZX_WINDEPS_PREFIX $ENV{HOME}/.cache/zorvanex/windeps)
  endif()
endif()
# try_compile projects read this file again: hand them the same prefix.
set(ENV{ZX_WINDEPS_PREFIX} "${ZX_WINDEPS_PREFIX}")

set(CMAKE_FIND_ROOT_PATH "${ZX_WINDEPS_PREFIX}" /usr/${ZX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the prefix (and the mingw zlib) only, never the build machine's libraries, and
# gives the static link lines (Libs.private too).
set(ENV{PKG_CONFIG_LIBDIR} "${ZX_WINDEPS_PREFIX}/lib/pkgconfig:${ZX_WINDEPS_PREFIX}/share/pkgconfig:/usr/${ZX_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static CACHE STRING "")

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)
