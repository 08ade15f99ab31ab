/* A module that the crash tests load only after the crash handler is installed: its function
   makes an invalid access inside it. */
__declspec(dllexport) __attribute__((noinline)) void zxCrashInModule(void)
{
    volatile int* address = (volatile int*)16;
    *address = 1;
}
