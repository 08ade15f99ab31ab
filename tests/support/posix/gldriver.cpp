#include <tests/support/gldriver.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

namespace test {

std::string softwareGlDriverPath()
{
    for(const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
        if(::access(path, R_OK) == 0)
            return path;
    }
    return {};
}

void pinGlDriver()
{
    const std::string path = softwareGlDriverPath();
    if(!path.empty())
        dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}

std::string glDriverPreloadForChildren()
{
    const char* preload = std::getenv("LD_PRELOAD");
    const std::string current = preload ? preload : "";
    const std::string path = softwareGlDriverPath();
    if(path.empty())
        return current;
    return current.empty() ? path : path + ":" + current;
}

} // namespace test
