// Programs start through the shell's "open" verb. The program always ends with ".exe", so the
// shell runs it rather than opening a document, and its parameters are quoted the way the
// started program splits them again, so no argument can change what runs.
#include <framework/platform/platformstart.h>

#include <framework/platform/platformrules.h>
#include <framework/stdext/win32/widetext.h>

#include <windows.h>
#include <shellapi.h>

namespace {

// Results up to 32 are the shell's error codes.
bool shellOpened(HINSTANCE result)
{
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace

bool platformstart::startProgram(const std::string& program, const std::vector<std::string>& args)
{
    const std::wstring file = stdext::utf8_to_wide(platformrules::windowsProgramPath(program));
    const std::wstring parameters = stdext::utf8_to_wide(platformrules::windowsCommandLine(args));
    // No folder of its own: the program starts in the client's current directory.
    return shellOpened(ShellExecuteW(nullptr, L"open", file.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL));
}

void platformstart::openWebAddress(const std::string& address)
{
    ShellExecuteW(nullptr, L"open", stdext::utf8_to_wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
