/*
 * Ties COM's start and end on a thread to an object's lifetime, and can run work on a detached
 * thread inside such an object.
 */
#include <launcher/platform/win32/apartment.h>
#include <launcher/platform/win32/winapi.h>

#include <thread>

namespace launcher::platform {

Apartment::Apartment() : m_result(winapi::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}

Apartment::~Apartment()
{
    // S_FALSE also counts as success and needs its own CoUninitialize; RPC_E_CHANGED_MODE does
    // not.
    if(SUCCEEDED(m_result))
        winapi::CoUninitialize();
}

void runInApartment(std::function<void()> work)
{
    std::thread([work = std::move(work)] {
        Apartment apartment;
        work();
    }).detach();
}

} // namespace launcher::platform
