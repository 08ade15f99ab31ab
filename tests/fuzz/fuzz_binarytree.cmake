zx_fuzz_target(binarytree SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_binarytree.cpp LIBS zx_core
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/binarytree)
