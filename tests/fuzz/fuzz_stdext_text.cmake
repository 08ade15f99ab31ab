zx_fuzz_target(stdext_text SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_stdext_text.cpp LIBS zx_stdext
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/stdext_text)
