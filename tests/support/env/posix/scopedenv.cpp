/*
 * Sets the variable, replacing any old value, or removes it for null.
 */
#include <tests/support/scopedenv.h>

#include <cstdlib>

namespace test {

void setEnv(const char* name, const char* value)
{
    if(value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

} // namespace test
