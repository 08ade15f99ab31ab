zx_fuzz_target(arena_payload SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_arena_payload.cpp LIBS zx_arena
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/arena_payload)
zx_fuzz_target(arena_streams SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_arena_streams.cpp LIBS zx_arena
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/arena_streams)
