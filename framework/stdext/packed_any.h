#pragma once

#include <framework/stdext/any.h>

#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <framework/stdext/exception.h>
#include <framework/stdext/types.h>

namespace stdext {

/// A compact value holder: integers are kept in place (zero-extended into eight bytes), any
/// other value in a heap holder. Packed: nine bytes, no gaps.
class packed_any
{
public:
    // Values kept out of place use the same heap holders as stdext::any.
    using placeholder = any::placeholder;
    template<typename T>
    using holder = any::holder<T>;

    template<typename T>
    static constexpr bool is_scalar = std::is_integral_v<T> && sizeof(T) <= 8;

    packed_any() = default;
    packed_any(const packed_any& other) : m_scalar(other.m_scalar)
    {
        if(m_scalar)
            std::memcpy(m_content, other.m_content, sizeof(m_content));
        else
            store_holder(other.holder_ptr() ? other.holder_ptr()->clone() : nullptr);
    }
    packed_any(packed_any&& other) noexcept : m_scalar(other.m_scalar)
    {
        std::memcpy(m_content, other.m_content, sizeof(m_content));
        other.m_scalar = 0;
        other.store_holder(nullptr);
    }
    ~packed_any() { clear(); }

    packed_any& operator=(packed_any other) noexcept
    {
        swap(other);
        return *this;
    }

    void swap(packed_any& other) noexcept
    {
        uint8 content[sizeof(m_content)];
        std::memcpy(content, m_content, sizeof(m_content));
        std::memcpy(m_content, other.m_content, sizeof(m_content));
        std::memcpy(other.m_content, content, sizeof(m_content));
        std::swap(m_scalar, other.m_scalar);
    }

    template<typename T>
    void set(const T& value)
    {
        clear();
        if constexpr(is_scalar<T>) {
            uint64 bits;
            if constexpr(std::is_same_v<T, bool>)
                bits = value ? 1 : 0;
            else
                bits = static_cast<uint64>(static_cast<std::make_unsigned_t<T>>(value));
            std::memcpy(m_content, &bits, sizeof(bits));
            m_scalar = 1;
        } else
            store_holder(new holder<T>(value));
    }

    bool empty() const { return !m_scalar && !holder_ptr(); }
    bool scalar() const { return m_scalar != 0; }

    /// The held value as T. A number held in place reads as any integer type; a holder must
    /// hold exactly a T, otherwise this throws cast_exception.
    template<typename T>
    T get() const
    {
        if constexpr(is_scalar<T>) {
            if(m_scalar) {
                uint64 bits;
                std::memcpy(&bits, m_content, sizeof(bits));
                return static_cast<T>(bits);
            }
        } else {
            const placeholder* content = holder_ptr();
            if(content && content->type() == typeid(T))
                return static_cast<const holder<T>*>(content)->held;
        }
        cast_exception e;
        e.setCast(m_scalar ? "integer"
                           : demangle_type_name(holder_ptr() ? holder_ptr()->type().name() : typeid(void).name()),
                  class_name<T>());
        throw e;
    }

private:
    placeholder* holder_ptr() const
    {
        if(m_scalar)
            return nullptr;
        placeholder* content;
        std::memcpy(&content, m_content, sizeof(content));
        return content;
    }
    void store_holder(placeholder* content)
    {
        std::memset(m_content, 0, sizeof(m_content));
        std::memcpy(m_content, &content, sizeof(content));
    }
    void clear()
    {
        delete holder_ptr();
        m_scalar = 0;
        store_holder(nullptr);
    }

    // Bytes, not a pointer member: the holder is packed and its pointer may be unaligned.
    uint8 m_content[8] = {};
    uint8 m_scalar = 0;
};

static_assert(sizeof(packed_any) == 9, "packed_any must stay nine bytes");

} // namespace stdext
