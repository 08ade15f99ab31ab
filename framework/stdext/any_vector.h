#pragma once

#include <vector>

#include <framework/stdext/any.h>
#include <framework/stdext/types.h>

namespace stdext {

/// Optional attributes indexed directly by a one-byte key; an entry is empty until set.
class any_vector
{
public:
    template<typename T>
    void set(uint8 key, const T& value)
    {
        if(key >= m_entries.size())
            m_entries.resize(key + 1);
        m_entries[key] = value;
    }

    bool has(uint8 key) const { return key < m_entries.size() && !m_entries[key].empty(); }

    /// The value set for the key, or a default T when the key was never set.
    template<typename T>
    T get(uint8 key) const
    {
        if(!has(key))
            return T();
        return any_cast<T>(m_entries[key]);
    }

    std::size_t size() const { return m_entries.size(); }

private:
    std::vector<any> m_entries;
};

} // namespace stdext
