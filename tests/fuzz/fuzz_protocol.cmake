zx_fuzz_target(protocol SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_protocol.cpp LIBS zx_net
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/protocol)
