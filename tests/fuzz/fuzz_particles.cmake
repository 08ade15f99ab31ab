zx_fuzz_target(particles SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_particles.cpp LIBS zx_graphics
               CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/particles)
