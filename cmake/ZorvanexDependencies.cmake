# Every third-party library comes from a Debian package (scripts/packages.txt).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system filesystem thread)
if(ZX_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Imported targets for the pkg-config libraries, named PkgConfig::<NAME>.
pkg_check_modules(PHYSFS REQUIRED IMPORTED_TARGET physfs)
