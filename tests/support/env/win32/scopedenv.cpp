#include <tests/support/scopedenv.h>

#include <cstdlib>

namespace test {

// The C library's copy and the process's environment block both change (SetEnvironmentVariable
// alone would leave std::getenv with the old value); an empty value removes the variable.
void setEnv(const char* name, const char* value)
{
    _putenv_s(name, value ? value : "");
}

} // namespace test
