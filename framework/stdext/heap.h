#pragma once

namespace stdext {

// Keeps memory the process frees for its next allocations instead of handing the top of the heap
// back to the system at once. A software GL driver allocates and frees its per-frame memory in
// many blocks; given back each time, every block is faulted in again on its next use, and each
// return flushes the address translations of every CPU running the driver's threads. Does
// nothing where the C library has no such setting.
void keep_freed_heap();

} // namespace stdext
