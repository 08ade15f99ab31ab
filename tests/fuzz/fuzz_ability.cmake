if(ZX_FUZZ AND NOT TARGET make_ability_corpus)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/net/abilitycorpus ${PROJECT_BINARY_DIR}/tools/net/abilitycorpus)
endif()
if(ZX_FUZZ AND NOT TARGET zx_dat_generator)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/dat ${PROJECT_BINARY_DIR}/tools/dat)
endif()
zx_fuzz_target(ability SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_ability.cpp LIBS zx_client zx_dat_generator
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ability)
