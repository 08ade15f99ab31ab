zx_fuzz_target(oggsoundfile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_oggsoundfile.cpp LIBS zx_sound
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/oggsoundfile)
