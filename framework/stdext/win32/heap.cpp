#include <framework/stdext/heap.h>

namespace stdext {

// The Windows heap keeps freed blocks by its own rules.
void keep_freed_heap() {}

} // namespace stdext
