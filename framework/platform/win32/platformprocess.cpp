// Programs start through CreateProcessW with a command line quoted the way the started program
// splits it again, so no argument can change what runs; web addresses go to the shell's opener.
#include <framework/platform/platformstart.h>

#include <framework/platform/platformrules.h>
#include <framework/stdext/win32/widetext.h>

#include <windows.h>
#include <shellapi.h>

bool platformstart::startProgram(const std::string& program, const std::vector<std::string>& args)
{
    const std::string systemProgram = platformrules::toSystemSeparators(program);
    // The program is the command line's first argument, quoted as the others are.
    std::wstring commandLine = stdext::utf8_to_wide(platformrules::windowsCommandLine({systemProgram}).substr(1) +
                                                    platformrules::windowsCommandLine(args));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // No handle of the client's is inherited, the single-instance lock among them.
    if(!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void platformstart::openWebAddress(const std::string& address)
{
    ShellExecuteW(nullptr, L"open", stdext::utf8_to_wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
