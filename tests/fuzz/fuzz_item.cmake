zx_fuzz_target(item SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_item.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/item)
