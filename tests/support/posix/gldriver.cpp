/*
 * Keeps Mesa's software GL driver loaded by restarting the program with it in LD_PRELOAD, or by
 * opening it directly if the restart fails.
 */
#include <tests/support/gldriver.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace test {

namespace {

// LD_PRELOAD separates its entries by colons or spaces.
bool listsLibrary(const std::string& list, const std::string& path)
{
    // Whole entries are compared, so a path that merely contains the driver's path does not match.
    std::string spaced = list;
    for(char& c : spaced) {
        if(c == ':')
            c = ' ';
    }
    std::istringstream entries(spaced);
    for(std::string entry; entries >> entry;) {
        if(entry == path)
            return true;
    }
    return false;
}

std::string currentPreload()
{
    const char* preload = std::getenv("LD_PRELOAD");
    return preload ? preload : "";
}

} // namespace

std::string softwareGlDriverPath()
{
    for(const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
        if(::access(path, R_OK) == 0)
            return path;
    }
    return {};
}

// Belongs at the start of main, as a successful execv discards everything done so far. The
// restarted program finds the driver in its list, sees no difference and does not restart again.
void pinGlDriver(char** argv)
{
    const std::string path = softwareGlDriverPath();
    if(path.empty())
        return;
    // The list differs from the current one only while the driver is not preloaded.
    if(const std::string preload = glDriverPreloadForChildren(); preload != currentPreload()) {
        ::setenv("LD_PRELOAD", preload.c_str(), 1);
        ::execv("/proc/self/exe", argv);
    }
    dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}

std::string glDriverPreloadForChildren()
{
    const std::string current = currentPreload();
    const std::string path = softwareGlDriverPath();
    if(path.empty() || listsLibrary(current, path))
        return current;
    // The driver goes first: "x.so" becomes "/usr/lib/dri/swrast_dri.so:x.so".
    return current.empty() ? path : path + ":" + current;
}

} // namespace test
