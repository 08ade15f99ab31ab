if(NOT TARGET zx_dat_generator)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/dat ${PROJECT_BINARY_DIR}/tools/dat)
endif()
if(NOT TARGET zx_fakegameserver)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/net/fakegameserver ${PROJECT_BINARY_DIR}/tools/net/fakegameserver)
endif()
# The seeds come from the fake game server's record builders (make_game_protocol_corpus).
zx_fuzz_target(game_protocol SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_game_protocol.cpp
               LIBS zx_client zx_dat_generator CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_protocol)
