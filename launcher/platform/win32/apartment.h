#pragma once

#include <functional>

#include <windows.h>

namespace launcher::platform {

// The calling thread's single-threaded apartment for the length of one use of the shell's
// objects, which the shell's documentation asks of every thread that calls it.
class Apartment
{
public:
    Apartment();
    ~Apartment();
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    // The answer of the initialisation: a failure, or S_OK, S_FALSE (already in one) or
    // RPC_E_CHANGED_MODE (the thread is in another apartment and goes on in it).
    HRESULT result() const { return m_result; }
    bool failed() const { return FAILED(m_result) && m_result != RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

// Runs work on a thread of its own in an apartment of its own and returns at once: the shell's
// handlers may be COM objects and may take their time, and the caller's window goes on meanwhile.
void runInApartment(std::function<void()> work);

} // namespace launcher::platform
