#pragma once

#include <string>
#include <typeinfo>

namespace stdext {

/// Demangles a compiler type name (as typeid().name() gives it). The result lives in a
/// per-thread buffer of 1024 bytes that the next call overwrites; copy it at once. When
/// demangling fails the buffer is returned unchanged (empty before the first success).
const char* demangle_type_name(const char* mangled);

/// The plain name of T: "int", "UIWidget", "TRect<int>", "stdext::shared_object_ptr<UIWidget>".
template<typename T>
std::string class_name()
{
    return demangle_type_name(typeid(T).name());
}

/// The name of the dynamic type of an object (the most derived class of a polymorphic one).
template<typename T>
std::string class_name(const T& object)
{
    return demangle_type_name(typeid(object).name());
}

} // namespace stdext
