zx_fuzz_target(launcher_endpoint SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_launcher_endpoint.cpp LIBS zx_launcher_core
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/launcher_endpoint)
