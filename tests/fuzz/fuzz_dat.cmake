zx_fuzz_target(dat SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_dat.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/dat)
