zx_fuzz_target(xml_shape SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_xml_shape.cpp LIBS zx_client
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/xml_shape)
