zx_fuzz_target(creature_xml SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_creature_xml.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/creature_xml)
