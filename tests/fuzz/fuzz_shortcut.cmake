zx_fuzz_target(shortcut SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_shortcut.cpp LIBS zx_launcher_core
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/shortcut)
