// The window of a build without native services of its own: the fake ones, on which the client
// starts and runs without a display, and no dialog (the message box's text still goes to
// standard error).
#include <framework/platform/fake/fakenativeservices.h>

std::unique_ptr<NativeServices> createDefaultNativeServices()
{
    return std::make_unique<FakeNativeServices>();
}

bool showDefaultMessageBox(const std::string&, const std::string&)
{
    return false;
}
