zx_fuzz_target(qzml SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_qzml.cpp LIBS zx_qzml CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/qzml)
