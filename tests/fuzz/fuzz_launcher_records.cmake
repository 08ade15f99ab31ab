zx_fuzz_target(launcher_records SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_launcher_records.cpp LIBS zx_launcher_core
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/launcher_records)
