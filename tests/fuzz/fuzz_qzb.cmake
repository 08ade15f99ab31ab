zx_fuzz_target(qzb SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_qzb.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/qzb)
