zx_fuzz_target(monsters_xml SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_monsters_xml.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/monsters_xml)
