zx_fuzz_target(qzmm SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_qzmm.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/qzmm)
