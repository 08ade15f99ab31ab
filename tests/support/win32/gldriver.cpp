// The Windows GL driver (Wine's, over Mesa) stays loaded with the process: nothing to pin.
#include <tests/support/gldriver.h>

#include <cstdlib>

namespace test {

std::string softwareGlDriverPath()
{
    return {};
}

void pinGlDriver(char**) {}

std::string glDriverPreloadForChildren()
{
    const char* preload = std::getenv("LD_PRELOAD");
    return preload ? preload : "";
}

} // namespace test
