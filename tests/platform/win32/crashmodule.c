/* A module that the crash tests load only after the crash handler is installed: its function
   makes an invalid access inside it. */
#include <stdint.h>

__declspec(dllexport) __attribute__((noinline)) void zxCrashInModule(void)
{
    volatile uintptr_t address = 16;
    *(volatile int*)address = 1;
}
