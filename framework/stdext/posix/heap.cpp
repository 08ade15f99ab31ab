#include <framework/stdext/heap.h>

#include <cstddef> // defines __GLIBC__ with the C library's other facts

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace stdext {

void keep_freed_heap()
{
#if defined(__GLIBC__)
    // Setting either value turns off the library's own adjustment of both, which would have
    // settled at about these after the first large blocks were freed: blocks up to 32 MB come
    // from the heap, and its top goes back to the system only past 64 MB free.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace stdext
