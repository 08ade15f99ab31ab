zx_fuzz_target(spawns_xml SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_spawns_xml.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/spawns_xml)
