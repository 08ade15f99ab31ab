zx_fuzz_target(launcher_release SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_launcher_release.cpp LIBS zx_launcher_core
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/launcher_release)
