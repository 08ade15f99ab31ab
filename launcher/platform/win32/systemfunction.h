#pragma once

#include <launcher/error.h>

#include <atomic>
#include <mutex>
#include <type_traits>

#include <windows.h>

namespace launcher::platform {

// The lookup that every system function shares, whatever its signature: the module is loaded
// from the system folder alone, so no file beside the launcher or in its working folder can stand
// in for it, and the function is looked up by name once, on its first use, from any thread.
class SystemSymbol
{
public:
    constexpr SystemSymbol(const wchar_t* module, const char* name) : m_module(module), m_name(name) {}
    SystemSymbol(const SystemSymbol&) = delete;
    SystemSymbol& operator=(const SystemSymbol&) = delete;

    // Whether the system has the function; looks it up when that has not been done yet.
    bool available() const { return address() != nullptr; }
    // Why the function is not there (the module and the function by name, with the system's
    // reason), or none when it is.
    Status missing() const;

protected:
    void* address() const;
    // The first call of a missing function says so on standard error; every such call fails with
    // the reason as the thread's last error, as a failing system call does.
    void reportMissing() const;

private:
    const wchar_t* m_module;
    const char* m_name;
    mutable std::once_flag m_once;
    mutable void* m_address = nullptr;
    mutable DWORD m_reason = ERROR_SUCCESS;
    mutable std::atomic<bool> m_reported{false};
};

template<typename Signature>
class SystemFunction;

// A system function with its own signature, called like the function itself. A call of a
// missing function returns failure, the value the function itself gives when it fails.
template<typename Result, typename... Arguments>
class SystemFunction<Result(Arguments...)> final : public SystemSymbol
{
    using Failure = std::conditional_t<std::is_void_v<Result>, int, Result>;

public:
    constexpr SystemFunction(const wchar_t* module, const char* name, Failure failure = Failure{})
        : SystemSymbol(module, name), m_failure(failure)
    {}

    Result operator()(Arguments... arguments) const
    {
        if(void* function = address())
            return reinterpret_cast<Result(WINAPI*)(Arguments...)>(function)(arguments...);
        reportMissing();
        if constexpr(!std::is_void_v<Result>)
            return m_failure;
    }

private:
    Failure m_failure;
};

} // namespace launcher::platform
