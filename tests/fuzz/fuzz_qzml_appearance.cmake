zx_fuzz_target(qzml_appearance SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_qzml_appearance.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/qzml_appearance)
