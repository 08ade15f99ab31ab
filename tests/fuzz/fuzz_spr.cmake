zx_fuzz_target(spr SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_spr.cpp LIBS zx_objects zx_game
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/spr)
