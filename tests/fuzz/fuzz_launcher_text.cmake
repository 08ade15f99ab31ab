zx_fuzz_target(launcher_text SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_launcher_text.cpp LIBS zx_launcher_core
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/launcher_text)
