/*
 * Stores one value whose type is known only at run time. The value sits in a holder on the heap,
 * and any reaches it through the placeholder base, which can report its type and clone it. An any
 * is the sole owner of its holder: copying clones it, moving takes the pointer and leaves the
 * other object empty.
 */
#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>

#include <framework/stdext/exception.h>

namespace stdext {

/// A heap holder for one value of any copyable type, or nothing.
class any
{
public:
    class placeholder
    {
    public:
        virtual ~placeholder() = default;
        virtual const std::type_info& type() const = 0;
        virtual placeholder* clone() const = 0;
    };

    template<typename T>
    class holder : public placeholder
    {
    public:
        explicit holder(const T& value) : held(value) {}
        const std::type_info& type() const override { return typeid(T); }
        placeholder* clone() const override { return new holder(held); }
        T held;
    };

    any() = default;
    template<typename T>
    requires(!std::is_same_v<std::decay_t<T>, any>) any(const T& value) : m_content(new holder<T>(value)) {}
    any(const any& other) : m_content(other.m_content ? other.m_content->clone() : nullptr) {}
    any(any&& other) noexcept : m_content(std::exchange(other.m_content, nullptr)) {}
    ~any() { delete m_content; }

    any& operator=(const any& other)
    {
        // The copy is made before the old value is touched, so a throwing clone leaves this object
        // as it was, and self-assignment works.
        any(other).swap(*this);
        return *this;
    }
    any& operator=(any&& other) noexcept
    {
        any(std::move(other)).swap(*this);
        return *this;
    }
    template<typename T>
    requires(!std::is_same_v<std::decay_t<T>, any>) any& operator=(const T& value)
    {
        any(value).swap(*this);
        return *this;
    }

    void swap(any& other) noexcept { std::swap(m_content, other.m_content); }
    bool empty() const { return m_content == nullptr; }
    const std::type_info& type() const { return m_content ? m_content->type() : typeid(void); }

    /// The held value; throws cast_exception when the value held is not a T (or there is none).
    template<typename T>
    const T& cast() const
    {
        // The types must match exactly, without conversion: an any made from 5 holds an int, so
        // cast<long> throws. The static_cast below relies on this check.
        if(type() != typeid(T)) {
            cast_exception e;
            e.setCast(demangle_type_name(type().name()), class_name<T>());
            throw e;
        }
        return static_cast<const holder<T>*>(m_content)->held;
    }

private:
    placeholder* m_content = nullptr;
};

// The reference points into the holder owned by value, so it ends when value is destroyed or
// assigned anew.
template<typename T>
const T& any_cast(const any& value)
{
    return value.cast<T>();
}

} // namespace stdext
