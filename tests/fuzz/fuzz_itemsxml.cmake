if(NOT TARGET zx_items_generator)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/items ${PROJECT_BINARY_DIR}/tools/items)
endif()
zx_fuzz_target(itemsxml SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_itemsxml.cpp LIBS zx_client
               zx_items_generator CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/itemsxml)
