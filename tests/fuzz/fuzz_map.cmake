zx_fuzz_target(map SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_map.cpp LIBS zx_map zx_objects zx_game zx_dat_generator
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/map)
