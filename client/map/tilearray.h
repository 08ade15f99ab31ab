#pragma once

#include <algorithm>
#include <memory>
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

    int size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    bool full() const { return m_count == kMaxCount; }
    const T& operator[](int index) const { return m_items[index]; }
    const T* begin() const { return m_items.get(); }
    const T* end() const { return m_items.get() + m_count; }

    /// Inserts at min(index, size()); false (nothing inserted) when the array is full.
    bool insert(int index, const T& value)
    {
        if(full())
            return false;
        index = std::clamp(index, 0, static_cast<int>(m_count));
        auto grown = std::make_unique<T[]>(m_count + 1);
        // value first: it may be an entry of this array. The others are moved, not copied,
        // as the old array goes.
        grown[index] = value;
        std::move(m_items.get(), m_items.get() + index, grown.get());
        std::move(m_items.get() + index, m_items.get() + m_count, grown.get() + index + 1);
        m_items = std::move(grown);
        ++m_count;
        return true;
    }
    bool append(const T& value) { return insert(m_count, value); }

    void erase(int index)
    {
        auto shrunk = m_count > 1 ? std::make_unique<T[]>(m_count - 1) : nullptr;
        std::move(m_items.get(), m_items.get() + index, shrunk.get());
        std::move(m_items.get() + index + 1, m_items.get() + m_count, shrunk.get() + index);
        m_items = std::move(shrunk);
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
    std::unique_ptr<T[]> m_items;
    uint8 m_count = 0;
};
