zx_fuzz_target(protocol SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_protocol.cpp LIBS zx_net
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/protocol)
if(TARGET fuzz_protocol)
  # TEMPORARY while the engine core's application pulls in the window and graphics.
  foreach(lib zx_platform zx_graphics)
    if(TARGET ${lib})
      target_link_libraries(fuzz_protocol PRIVATE ${lib})
    endif()
  endforeach()
endif()
