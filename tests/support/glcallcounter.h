#pragma once

#include <string>

namespace test {

// Counts the GL calls the engine makes. Executables that link zx_test_glcounter are linked with
// --wrap for the GL 1.1 functions (the list is in tests/support/glwrapped.cmake), and the later entry
// points, which GLEW keeps as pointers, are routed through the counter by hookEntryPoints
// (again after every glewInit).
class GlCallCounter
{
public:
    static void hookEntryPoints();
    static void reset();
    static int count(const std::string& function);
    // Every counted call since the last reset.
    static int total();
    // "glEnable=2 glDrawArrays=1 ..." for failure messages.
    static std::string summary();
};

} // namespace test
