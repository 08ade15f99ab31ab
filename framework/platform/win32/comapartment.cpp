#include <framework/platform/win32/comapartment.h>

#include <objbase.h>

ComApartment::ComApartment()
{
    // Every successful start, a repeated one too, is ended once.
    m_entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

ComApartment::~ComApartment()
{
    if(m_entered)
        CoUninitialize();
}
