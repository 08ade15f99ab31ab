#include <gtest/gtest.h>

#include <cstdlib>

#include <tests/support/gldriver.h>

int main(int argc, char** argv)
{
    // Only processes that can reach GL (a display, or a wrapper that sets ZX_PIN_GL_DRIVER) pay
    // for keeping the GL driver loaded.
    if(std::getenv("DISPLAY") || std::getenv("ZX_PIN_GL_DRIVER"))
        test::pinGlDriver(argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
