if(TARGET zx_launcher_testtools)
  zx_fuzz_target(launcher_installation SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_launcher_installation.cpp
                 LIBS zx_launcher_core zx_launcher_testtools CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/launcher_installation)
endif()
