# Build helpers shared by every area.
#
# Backends: a folder beside an area's sources named after a backend the build chose holds the
# files of that backend only; the helpers below add them, and nothing else picks a backend.
#   ZX_OS             the operating system's calls: "posix" or "win32"
#   ZX_WINDOW_SYSTEM  the window system: "x11" or "win32"
#   ZX_AUDIO          the audio output: "openal" (its calls are in the sound classes themselves)
#                     or "silent" (no audio library in the build)
# fake/ folders hold test backends, which only tests link.
if(WIN32)
  set(ZX_OS win32)
  set(ZX_WINDOW_SYSTEM win32)
  set(ZX_AUDIO silent)
else()
  set(ZX_OS posix)
  set(ZX_WINDOW_SYSTEM x11)
  set(ZX_AUDIO openal)
endif()
set(ZX_BACKENDS ${ZX_OS} ${ZX_WINDOW_SYSTEM} ${ZX_AUDIO})
list(REMOVE_DUPLICATES ZX_BACKENDS)

# zx_backend_files(<var> <dir> <pattern>)
#   The files matching <pattern> in <dir> and in its folders named after the chosen backends.
function(zx_backend_files var dir pattern)
  set(patterns ${dir}/${pattern})
  foreach(backend IN LISTS ZX_BACKENDS)
    list(APPEND patterns ${dir}/${backend}/${pattern})
  endforeach()
  file(GLOB files CONFIGURE_DEPENDS ${patterns})
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# The keywords that name a backend's own dependencies: POSIX_DEPS, WIN32_DEPS, X11_DEPS, ...
set(ZX_BACKEND_DEPS_KEYWORDS POSIX_DEPS WIN32_DEPS X11_DEPS OPENAL_DEPS SILENT_DEPS)

# zx_area_files(<var> [SOURCES_DIR <dir>] [EXCLUDE <file>...] [DEPS <target>...]
#               [<BACKEND>_DEPS <target>...])
#   For the helpers below: in <var> the sources of SOURCES_DIR (the calling directory unless
#   given) and of its backends' folders, less EXCLUDE's (paths relative to that directory); in
#   <var>_DEPS, DEPS and the chosen backends' own.
macro(zx_area_files var)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "EXCLUDE;DEPS;${ZX_BACKEND_DEPS_KEYWORDS}" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  zx_backend_files(${var} ${ARG_SOURCES_DIR} *.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM ${var} ${ARG_SOURCES_DIR}/${ex})
  endforeach()
  set(${var}_DEPS ${ARG_DEPS})
  foreach(backend IN LISTS ZX_BACKENDS)
    string(TOUPPER ${backend} key)
    list(APPEND ${var}_DEPS ${ARG_${key}_DEPS})
  endforeach()
endmacro()

# zx_area_library(<target> [SOURCES_DIR <dir>] [EXCLUDE <file>...] [DEPS <target>...]
#                 [<BACKEND>_DEPS <target>...])
#   A static library from every .cpp in the calling directory (or SOURCES_DIR; not recursive)
#   and in its folders of the chosen backends, less the files named after EXCLUDE. It links DEPS
#   and the dependencies of the chosen backends (X11_DEPS on an X11 build, ...). With no
#   sources on this build, an interface library that only carries the dependencies.
function(zx_area_library target)
  zx_area_files(sources ${ARGN})
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${sources_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${sources_DEPS})
endfunction()

# zx_area_sources(<target> [SOURCES_DIR <dir>] [EXCLUDE <file>...] [DEPS <target>...]
#                 [<BACKEND>_DEPS <target>...])
#   Adds the sources zx_area_library would take to a library made elsewhere, and the
#   dependencies: one library built from several folders.
function(zx_area_sources target)
  zx_area_files(sources ${ARGN})
  target_sources(${target} PRIVATE ${sources})
  target_link_libraries(${target} PUBLIC ${sources_DEPS})
endfunction()

# zx_test_suite(<area> LIBS <target>... [SOURCES_DIR <dir>] [WRAPPER <cmd>...] [TIMEOUT <seconds>]
#               [RESOURCE_LOCK <name>])
#   One GoogleTest executable test_<area> from tests/<area>/test_*.cpp and the chosen backends'
#   folders' test_*.cpp, registered with CTest test by test (on Windows as one test: see
#   zx_windows_test). WRAPPER runs every test through a command (the private display for GL tests);
#   TIMEOUT (300 s unless given) bounds each test; RESOURCE_LOCK keeps its tests from running at
#   the same time (they share something, such as a build folder).
function(zx_test_suite area)
  cmake_parse_arguments(ARG "" "SOURCES_DIR;TIMEOUT;RESOURCE_LOCK" "LIBS;WRAPPER" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The tests of one backend alone are in its folder.
  zx_backend_files(sources ${ARG_SOURCES_DIR} test_*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "${area}")
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE zx_test_support ${ARG_LIBS})
  target_compile_definitions(test_${name} PRIVATE ZX_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
                                                  ZX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(WIN32)
    zx_windows_test(test_${name})
    return()
  endif()
  if(ARG_WRAPPER)
    set_target_properties(test_${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_WRAPPER}")
  endif()
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# zx_windows_test(<target>)
#   On Windows a test program is one CTest test, run whole under Wine by tests/support/winerun.sh
#   (its own prefix, home and X server; the build itself never starts Wine). Every other test of
#   the program's (add_test with the target as its command) runs through the same runner.
#   tests/support/winsummary.sh counts the test cases from the reports afterwards.
function(zx_windows_test target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "sh;${PROJECT_SOURCE_DIR}/tests/support/winerun.sh;${PROJECT_BINARY_DIR}/wine")
  add_test(NAME windows.${target} COMMAND ${target})
  # A whole program, not one test.
  set_tests_properties(windows.${target} PROPERTIES TIMEOUT 1800)
endfunction()

# zx_fuzz_target(<name> SOURCE <file> LIBS <target>... CORPUS <dir>)
#   A libFuzzer target; CTest runs it once over its checked-in corpus as a regression test.
function(zx_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  # libFuzzer is clang's and the Linux build's.
  if(NOT ZX_FUZZ OR WIN32)
    return()
  endif()
  add_executable(fuzz_${name} ${ARG_SOURCE})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  add_test(NAME fuzz.${name} COMMAND fuzz_${name} -runs=0 ${ARG_CORPUS})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300)
endfunction()

# zx_align_functions(<file>...)
#   Every function of the files starts a cache line of its own. The benchmarks' baselines live
#   in these files: aligned, their time no longer moves with where the linker puts the code
#   before them, so a ratio against them follows only the code it measures.
function(zx_align_functions)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -falign-functions=64)
endfunction()

# zx_benchmark(<name> SOURCES <file>... LIBS <target>...)
function(zx_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark_main ${ARG_LIBS})
  # The baselines written in the benchmarks themselves.
  zx_align_functions(${ARG_SOURCES})
endfunction()

# zx_bench_suite(<area> LIBS <target>...)
#   One Google Benchmark executable bench_<area> from bench/<area>/bench_*.cpp, the ZX_OS
#   folder's too.
function(zx_bench_suite area)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  # The benchmarks of one backend alone are in its folder.
  zx_backend_files(sources ${CMAKE_CURRENT_SOURCE_DIR} bench_*.cpp)
  if(NOT sources)
    return()
  endif()
  zx_benchmark(${area} SOURCES ${sources} LIBS ${ARG_LIBS})
endfunction()
