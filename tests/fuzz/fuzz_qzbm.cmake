foreach(generator dat items)
  if(NOT TARGET zx_${generator}_generator)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tools/${generator} ${PROJECT_BINARY_DIR}/tools/${generator})
  endif()
endforeach()
zx_fuzz_target(qzbm SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_qzbm.cpp LIBS zx_client zx_dat_generator zx_items_generator
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/qzbm)
