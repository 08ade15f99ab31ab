#pragma once

#include <cstddef>
#include <new>

#include <sanitizer/asan_interface.h>

/// Keeps up to `Capacity` freed blocks of `Size` bytes for the next allocation of that size,
/// so that objects made and dropped by the thousand (the items of every described tile) skip
/// the general allocator. Blocks beyond the capacity go back to it. Main thread only. A block
/// waiting in the pool is poisoned for the address sanitizer past its link to the next one,
/// so a use after free is still caught and the leak checker still follows the links.
template<size_t Size, int Capacity>
class RecyclingPool
{
public:
    static_assert(Size >= sizeof(void*), "a free block holds the link to the next one");

    constexpr RecyclingPool() = default;

    void* allocate()
    {
        if(!m_free)
            return ::operator new(Size);
        Block* block = m_free;
        ASAN_UNPOISON_MEMORY_REGION(block, Size);
        m_free = block->next;
        --m_count;
        return block;
    }

    void deallocate(void* memory)
    {
        if(m_count == Capacity) {
            ::operator delete(memory);
            return;
        }
        m_free = new (memory) Block{m_free};
        ++m_count;
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(memory) + sizeof(Block), Size - sizeof(Block));
    }

private:
    struct Block
    {
        Block* next;
    };

    // No destructor: blocks freed while the program ends still find the pool; those left in
    // it stay reachable from here.
    Block* m_free = nullptr;
    int m_count = 0;
};
