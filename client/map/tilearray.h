#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <framework/stdext/types.h>

/// An exact-size array with an 8-bit count, as tiles keep their things, effects and walkers:
/// every insertion and removal copies the entries into a new array one larger or smaller, so
/// a tile pays for no spare capacity. It never grows past 255 entries.
template<typename T>
class TileArray
{
public:
    static constexpr int kMaxCount = 255;

    TileArray() = default;
    TileArray(TileArray&& other) noexcept
        : m_items(std::exchange(other.m_items, nullptr)), m_count(std::exchange(other.m_count, 0))
    {}
    TileArray& operator=(TileArray&& other) noexcept
    {
        if(this != &other)
            replace(std::exchange(other.m_items, nullptr), std::exchange(other.m_count, 0));
        return *this;
    }
    TileArray(const TileArray&) = delete;
    TileArray& operator=(const TileArray&) = delete;
    ~TileArray() { destroy(m_items, m_count); }

    int size() const { return m_count; }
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
        // Raw storage: the entries are moved straight in rather than into defaulted ones.
        T* grown = std::allocator<T>().allocate(m_count + 1);
        // value first: it may be an entry of this array.
        std::construct_at(grown + index, value);
        std::uninitialized_move(m_items, m_items + index, grown);
        std::uninitialized_move(m_items + index, m_items + m_count, grown + index + 1);
        replace(grown, m_count + 1);
        return true;
    }
    bool append(const T& value) { return insert(m_count, value); }

    void erase(int index)
    {
        T* shrunk = m_count > 1 ? std::allocator<T>().allocate(m_count - 1) : nullptr;
        std::uninitialized_move(m_items, m_items + index, shrunk);
        std::uninitialized_move(m_items + index + 1, m_items + m_count, shrunk + index);
        replace(shrunk, m_count - 1);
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
    static void destroy(T* items, int count)
    {
        if(!items)
            return;
        std::destroy_n(items, count);
        std::allocator<T>().deallocate(items, count);
    }
    // The new entries are in place before the old ones go: a thing released with them may
    // look at this array.
    void replace(T* items, int count)
    {
        T* const old = std::exchange(m_items, items);
        const int oldCount = std::exchange(m_count, static_cast<uint8>(count));
        destroy(old, oldCount);
    }

    T* m_items = nullptr;
    uint8 m_count = 0;
};
