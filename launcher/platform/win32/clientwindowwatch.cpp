#include <launcher/platform/clientwindowwatch.h>
#include <launcher/platform/win32/winapi.h>

#include <string_view>

namespace launcher::platform {
namespace {

struct Search
{
    DWORD pid = 0;
    bool found = false;
};

// Message boxes and other dialog boxes are of this class.
bool isDialogBox(HWND window)
{
    wchar_t name[8] = {};
    return winapi::GetClassNameW(window, name, 8) > 0 && std::wstring_view(name) == L"#32770";
}

// A visible window of the process that no other window owns and that is no dialog box (a fatal
// error box has no owner either): the client's main window.
BOOL CALLBACK visit(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    winapi::GetWindowThreadProcessId(window, &owner);
    if(owner == search->pid && winapi::IsWindowVisible(window) && !winapi::GetWindow(window, GW_OWNER) &&
       !isDialogBox(window)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// The desktop's windows are asked directly, so the watch holds no connection and is always
// available.
struct ClientWindowWatch::Connection
{};

ClientWindowWatch::ClientWindowWatch() = default;

ClientWindowWatch::~ClientWindowWatch() = default;

bool ClientWindowWatch::available() const
{
    return true;
}

bool ClientWindowWatch::windowMapped(int pid)
{
    if(pid <= 0)
        return false;
    Search search{static_cast<DWORD>(pid), false};
    winapi::EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace launcher::platform
