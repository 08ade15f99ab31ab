zx_fuzz_target(crypt_text SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_crypt_text.cpp LIBS zx_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/crypt_text)
