# Every third-party library comes from a Debian package (scripts/packages.txt); for Windows,
# from Debian's source packages cross-built into a prefix by scripts/windeps.sh (see
# cmake/toolchain-mingw64.cmake). Both give the same imported targets.
if(WIN32)
  if(NOT EXISTS "${ZX_WINDEPS_PREFIX}/windeps.stamp")
    message(FATAL_ERROR "No Windows dependency prefix at '${ZX_WINDEPS_PREFIX}': run scripts/windeps.sh")
  endif()
  # Every program links statically: never an import library.
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  set(OPENSSL_USE_STATIC_LIBS ON)
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL 3 REQUIRED)
if(WIN32)
  # Boost is used header-only here (Asio, System, UUID, algorithms).
  add_library(zx_boost_headers INTERFACE)
  target_include_directories(zx_boost_headers SYSTEM INTERFACE "${ZX_WINDEPS_PREFIX}/include")
  # Asio's sockets; the UUID generator's random source.
  target_link_libraries(zx_boost_headers INTERFACE ws2_32 mswsock bcrypt)
  foreach(target IN ITEMS boost headers system)
    add_library(Boost::${target} ALIAS zx_boost_headers)
  endforeach()
  # OpenSSL's sockets, certificate store and random source.
  foreach(target IN ITEMS OpenSSL::Crypto OpenSSL::SSL)
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 user32 advapi32)
  endforeach()
else()
  find_package(Boost 1.74 REQUIRED COMPONENTS system filesystem thread)
endif()
if(ZX_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Imported targets for the pkg-config libraries, named PkgConfig::<NAME>.
pkg_check_modules(PHYSFS REQUIRED IMPORTED_TARGET physfs)
