zx_fuzz_target(apng SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_apng.cpp LIBS zx_graphics
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/apng)
