zx_fuzz_target(spr SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_spr.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/spr)
