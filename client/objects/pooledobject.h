#pragma once

#include <client/objects/slotpool.h>

#include <new>

// A base that gives T its own SlotPool: `new T` takes a slot, deleting it gives the slot back.
// A class derived from T has another size and goes to the general heap.
template<typename T>
class PooledObject
{
public:
    static void* operator new(std::size_t size) { return size == sizeof(T) ? pool().allocate() : ::operator new(size); }
    static void operator delete(void* object, std::size_t size)
    {
        if(size == sizeof(T))
            pool().release(object);
        else
            ::operator delete(object);
    }

private:
    static SlotPool& pool()
    {
        // Never destroyed: the last objects may be released after static objects are gone.
        static SlotPool* const pool = new SlotPool(sizeof(T));
        return *pool;
    }
};
