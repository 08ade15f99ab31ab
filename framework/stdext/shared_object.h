#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include <framework/stdext/types.h>

namespace stdext {

template<typename T>
class shared_object_ptr;

/// Base of every reference-counted object. The count lives in the object and is not atomic:
/// shared objects belong to the main thread. A new object has a count of 0.
class shared_object
{
public:
    shared_object() = default;
    // A copy is a new object with its own (zero) count; the count is never copied.
    shared_object(const shared_object&) : m_refCount(0) {}
    shared_object& operator=(const shared_object&) { return *this; }
    virtual ~shared_object() = default;

    void retain() { ++m_refCount; }
    void release()
    {
        if(--m_refCount == 0)
            delete this;
    }
    int32 useCount() const { return m_refCount; }

    /// A counted pointer to this object as one of its classes (the caller knows the class).
    template<typename T>
    shared_object_ptr<T> static_self_cast()
    {
        return shared_object_ptr<T>(static_cast<T*>(this));
    }
    /// A counted pointer to this object as T, or null when it is not a T.
    template<typename T>
    shared_object_ptr<T> dynamic_self_cast()
    {
        return shared_object_ptr<T>(dynamic_cast<T*>(this));
    }

private:
    int32 m_refCount = 0;
};

/// Owner of one reference of a shared_object (or null).
template<typename T>
class shared_object_ptr
{
public:
    using element_type = T;

    shared_object_ptr() = default;
    shared_object_ptr(std::nullptr_t) {}
    shared_object_ptr(T* object) : m_object(object) { add_ref(); }
    shared_object_ptr(const shared_object_ptr& other) : m_object(other.m_object) { add_ref(); }
    shared_object_ptr(shared_object_ptr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    template<typename U>
    shared_object_ptr(const shared_object_ptr<U>& other) : m_object(other.get())
    {
        add_ref();
    }
    template<typename U>
    shared_object_ptr(shared_object_ptr<U>&& other) noexcept : m_object(other.detach())
    {}
    ~shared_object_ptr() { drop_ref(m_object); }

    // Retain the new object first, then store it, then release the old one, so that
    // assigning an object to the pointer that already holds it never deletes it.
    shared_object_ptr& operator=(const shared_object_ptr& other)
    {
        assign(other.m_object);
        return *this;
    }
    shared_object_ptr& operator=(T* object)
    {
        assign(object);
        return *this;
    }
    shared_object_ptr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }
    template<typename U>
    shared_object_ptr& operator=(const shared_object_ptr<U>& other)
    {
        assign(other.get());
        return *this;
    }
    shared_object_ptr& operator=(shared_object_ptr&& other) noexcept
    {
        if(this != &other) {
            T* old = m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
            drop_ref(old);
        }
        return *this;
    }

    void reset()
    {
        T* old = m_object;
        m_object = nullptr;
        drop_ref(old);
    }
    void reset(T* object) { assign(object); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator!() const { return m_object == nullptr; }

    void swap(shared_object_ptr& other) noexcept { std::swap(m_object, other.m_object); }

    /// Gives up the reference without releasing it; the caller now owns it.
    T* detach()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    // Qualified calls: classes that hold references may have a release of their own (a frame
    // buffer's, a shader program's) that hides the count's.
    void add_ref()
    {
        if(m_object)
            m_object->shared_object::retain();
    }
    static void drop_ref(T* object)
    {
        if(object)
            object->shared_object::release();
    }
    void assign(T* object)
    {
        if(object)
            object->shared_object::retain();
        T* old = m_object;
        m_object = object;
        drop_ref(old);
    }

    T* m_object = nullptr;
};

template<typename T, typename U>
bool operator==(const shared_object_ptr<T>& a, const shared_object_ptr<U>& b)
{
    return a.get() == b.get();
}
template<typename T, typename U>
bool operator==(const shared_object_ptr<T>& a, const U* b)
{
    return a.get() == b;
}
template<typename T>
bool operator==(const shared_object_ptr<T>& a, std::nullptr_t)
{
    return a.get() == nullptr;
}
template<typename T, typename U>
bool operator<(const shared_object_ptr<T>& a, const shared_object_ptr<U>& b)
{
    return std::less<const void*>()(a.get(), b.get());
}

/// A pointer of another class of the same hierarchy; the caller knows the class.
template<typename T, typename U>
shared_object_ptr<T> static_pointer_cast(const shared_object_ptr<U>& p)
{
    return shared_object_ptr<T>(static_cast<T*>(p.get()));
}
/// A pointer of another class of the same hierarchy, or null when the object is not a T.
template<typename T, typename U>
shared_object_ptr<T> dynamic_pointer_cast(const shared_object_ptr<U>& p)
{
    return shared_object_ptr<T>(dynamic_cast<T*>(p.get()));
}

template<typename T, typename... Args>
shared_object_ptr<T> make_shared_object(Args&&... args)
{
    return shared_object_ptr<T>(new T(std::forward<Args>(args)...));
}

} // namespace stdext

template<typename T>
struct std::hash<stdext::shared_object_ptr<T>>
{
    std::size_t operator()(const stdext::shared_object_ptr<T>& p) const noexcept { return std::hash<T*>()(p.get()); }
};
