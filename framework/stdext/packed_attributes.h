#pragma once

#include <memory>

#include <framework/stdext/exception.h>
#include <framework/stdext/packed_any.h>
#include <framework/stdext/types.h>

namespace stdext {

/// An object's optional attributes in their smallest form: a one-byte count and a packed
/// array of (one-byte key, packed_any) entries, in the order the keys were first set; no
/// array at all while there are none. At most 255 keys.
class packed_attributes
{
public:
    packed_attributes() = default;
    packed_attributes(const packed_attributes& other) : m_count(other.m_count)
    {
        if(m_count) {
            m_entries = new entry[m_count];
            for(uint8 i = 0; i < m_count; ++i)
                m_entries[i] = other.m_entries[i];
        }
    }
    packed_attributes& operator=(const packed_attributes& other)
    {
        packed_attributes copy(other);
        std::swap(m_entries, copy.m_entries);
        std::swap(m_count, copy.m_count);
        return *this;
    }
    ~packed_attributes() { delete[] m_entries; }

    /// Replaces the value of a present key in place, or appends the key (throws when 255 keys
    /// are held already).
    template<typename T>
    void set(uint8 key, const T& value)
    {
        if(entry* found = find(key)) {
            found->value.set(value);
            return;
        }
        if(m_count == 255)
            throw exception("packed_attributes: no room for another key");
        entry* grown = new entry[m_count + 1];
        for(uint8 i = 0; i < m_count; ++i)
            grown[i] = std::move(m_entries[i]);
        grown[m_count].key = key;
        grown[m_count].value.set(value);
        delete[] m_entries;
        m_entries = grown;
        ++m_count;
    }

    bool has(uint8 key) const { return find(key) != nullptr; }

    /// The value of the key, or a default T when the key is not set (the client's Position
    /// default is the invalid position). A holder of another type throws cast_exception.
    template<typename T>
    T get(uint8 key) const
    {
        if(const entry* found = find(key))
            return found->value.get<T>();
        return T();
    }

    uint8 size() const { return m_count; }

private:
#pragma pack(push, 1)
    struct entry
    {
        uint8 key = 0;
        packed_any value;
    };
#pragma pack(pop)
    static_assert(sizeof(entry) == 10, "an attribute entry is ten bytes");

    entry* find(uint8 key) const
    {
        for(uint8 i = 0; i < m_count; ++i) {
            if(m_entries[i].key == key)
                return &m_entries[i];
        }
        return nullptr;
    }

    entry* m_entries = nullptr;
    uint8 m_count = 0;
};

} // namespace stdext
