zx_fuzz_target(houses_xml SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_houses_xml.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/houses_xml)
