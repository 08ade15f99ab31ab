if(NOT TARGET zx_dat_generator)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/dat ${PROJECT_BINARY_DIR}/tools/dat)
endif()
if(NOT TARGET zx_fakegameserver)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/net/fakegameserver ${PROJECT_BINARY_DIR}/tools/net/fakegameserver)
endif()
# The seeds are whole matches from the fake game server's arena records (make_arena_session_corpus).
zx_fuzz_target(arena_session SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_arena_session.cpp
               LIBS zx_client zx_dat_generator
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/arena_session)
