zx_fuzz_target(lua_casts SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_lua_casts.cpp LIBS zx_lua zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/lua_casts)
