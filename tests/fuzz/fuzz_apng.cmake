# The decoder's sources are compiled into the target itself so that they carry the fuzzer's
# coverage instrumentation (a linked area library would be built without it).
zx_fuzz_target(apng SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_apng.cpp LIBS ZLIB::ZLIB
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/apng)
if(TARGET fuzz_apng)
  target_sources(fuzz_apng PRIVATE ${PROJECT_SOURCE_DIR}/framework/graphics/apngloader.cpp
                                   ${PROJECT_SOURCE_DIR}/framework/graphics/pngrows.cpp)
  target_include_directories(fuzz_apng PRIVATE ${PROJECT_SOURCE_DIR})
endif()
