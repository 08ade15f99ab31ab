#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <client/objects/slotpool.h>
#include <framework/stdext/types.h>

/// An array with 8-bit count and capacity, as tiles keep their things, effects and walkers.
/// It starts with room for three entries, which costs a small allocation no more than one
/// entry does, and doubles from there, so filling a tile allocates once or twice rather than
/// once per entry; an emptied array gives its storage back, so an empty tile holds none. It
/// never grows past 255 entries. The small capacities nearly every tile has come from slot
/// pools, as a map description empties and refills tiles by the thousand.
template<typename T>
class TileArray
{
public:
    static constexpr int kMaxCount = 255;
    static constexpr int kFirstCapacity = 3;

    TileArray() = default;
    TileArray(TileArray&& other) noexcept
        : m_items(std::exchange(other.m_items, nullptr)), m_count(std::exchange(other.m_count, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {}
    TileArray& operator=(TileArray&& other) noexcept
    {
        if(this != &other) {
            TileArray old(std::move(*this));
            m_items = std::exchange(other.m_items, nullptr);
            m_count = std::exchange(other.m_count, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }
    TileArray(const TileArray&) = delete;
    TileArray& operator=(const TileArray&) = delete;
    ~TileArray() { release(m_items, m_count, m_capacity); }

    int size() const { return m_count; }
    int capacity() const { return m_capacity; }
    bool empty() const { return m_count == 0; }
    bool full() const { return m_count == kMaxCount; }
    const T& operator[](int index) const { return m_items[index]; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

    /// Inserts at min(index, size()); false (nothing inserted) when the array is full.
    bool insert(int index, const T& value)
    {
        if(full())
            return false;
        index = std::clamp(index, 0, static_cast<int>(m_count));
        if(m_count == m_capacity)
            insertGrown(index, value);
        else
            insertInPlace(index, value);
        return true;
    }
    bool append(const T& value) { return insert(m_count, value); }

    void erase(int index)
    {
        if(m_count == 1) {
            // The entry goes after the array is empty: a thing released with it may look here.
            TileArray old(std::move(*this));
            return;
        }
        // Taken out first and released last, once the array is whole again.
        const T removed = std::move(m_items[index]);
        std::move(m_items + index + 1, m_items + m_count, m_items + index);
        std::destroy_at(m_items + m_count - 1);
        --m_count;
    }

    /// The index of the first entry equal to value, −1 when absent.
    template<typename U>
    int find(const U& value) const
    {
        for(int i = 0; i < m_count; ++i) {
            if(m_items[i] == value)
                return i;
        }
        return -1;
    }

    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

private:
    // The capacities 3, 6 and 12, one pool each.
    static constexpr int kPooledCapacities = 3;

    static int poolIndex(int capacity)
    {
        for(int i = 0, pooled = kFirstCapacity; i < kPooledCapacities; ++i, pooled *= 2) {
            if(capacity == pooled)
                return i;
        }
        return -1;
    }
    static SlotPool& pool(int index)
    {
        // Never destroyed: tiles may be released after static objects are gone.
        static SlotPool* const pools[kPooledCapacities] = {new SlotPool(sizeof(T) * kFirstCapacity),
                                                           new SlotPool(sizeof(T) * kFirstCapacity * 2),
                                                           new SlotPool(sizeof(T) * kFirstCapacity * 4)};
        return *pools[index];
    }
    static T* allocate(int capacity)
    {
        const int index = poolIndex(capacity);
        return index < 0 ? std::allocator<T>().allocate(capacity) : static_cast<T*>(pool(index).allocate());
    }
    static void release(T* items, int count, int capacity)
    {
        if(!items)
            return;
        std::destroy_n(items, count);
        const int index = poolIndex(capacity);
        if(index < 0)
            std::allocator<T>().deallocate(items, capacity);
        else
            pool(index).release(items);
    }

    void insertInPlace(int index, const T& value)
    {
        // A copy first: value may be an entry of this array.
        T inserted = value;
        if(index == m_count) {
            std::construct_at(m_items + m_count, std::move(inserted));
        } else {
            std::construct_at(m_items + m_count, std::move(m_items[m_count - 1]));
            std::move_backward(m_items + index, m_items + m_count - 1, m_items + m_count);
            m_items[index] = std::move(inserted);
        }
        ++m_count;
    }

    void insertGrown(int index, const T& value)
    {
        const int capacity = m_capacity == 0 ? kFirstCapacity : std::min(2 * static_cast<int>(m_capacity), kMaxCount);
        // Raw storage: the entries are moved straight in rather than into defaulted ones.
        T* grown = allocate(capacity);
        // value first: it may be an entry of this array.
        std::construct_at(grown + index, value);
        std::uninitialized_move(m_items, m_items + index, grown);
        std::uninitialized_move(m_items + index, m_items + m_count, grown + index + 1);
        T* const old = std::exchange(m_items, grown);
        const int oldCount = std::exchange(m_count, static_cast<uint8>(m_count + 1));
        const int oldCapacity = std::exchange(m_capacity, static_cast<uint8>(capacity));
        release(old, oldCount, oldCapacity);
    }

    T* m_items = nullptr;
    uint8 m_count = 0;
    uint8 m_capacity = 0;
};
