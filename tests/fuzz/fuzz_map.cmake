zx_fuzz_target(map SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_map.cpp LIBS zx_client zx_dat_generator
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/map)
