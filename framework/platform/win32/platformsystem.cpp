// Machine facts and the command line through Windows calls.
#include <framework/platform/platform.h>

#include <framework/platform/platformrules.h>
#include <framework/stdext/win32/widetext.h>

#include <windows.h>
#include <shellapi.h>

std::string Platform::getCPUName()
{
    wchar_t name[1024] = {};
    // The size counts bytes, not characters: 2048 less 2 gives 2046, so the last element of the
    // zeroed array stays a terminator whatever is written.
    DWORD size = sizeof(name) - sizeof(wchar_t);
    if(RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString",
                    RRF_RT_REG_SZ, nullptr, name, &size) != ERROR_SUCCESS)
        return {};
    return stdext::wide_to_utf8(name, wcsnlen(name, sizeof(name) / sizeof(wchar_t)));
}

double Platform::getTotalSystemMemory()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if(!GlobalMemoryStatusEx(&status))
        return 0;
    return static_cast<double>(status.ullTotalPhys);
}

std::string Platform::getTempPath()
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    // On success the length leaves out the terminator. A buffer that is too small gives the needed
    // size instead, which is above MAX_PATH, so that case is refused along with 0.
    if(length == 0 || length > MAX_PATH)
        return {};
    std::string text = platformrules::toEngineSeparators(stdext::wide_to_utf8(path, length));
    if(text.back() != '/')
        text += '/';
    return text;
}

void Platform::readCommandLine(std::vector<std::string>& args)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if(!wide)
        return;
    // The arguments are collected apart and moved in at the end, so args keeps its old content
    // when Windows cannot split the command line.
    std::vector<std::string> parsed;
    for(int i = 0; i < count; ++i)
        parsed.push_back(stdext::wide_to_utf8(wide[i], wcslen(wide[i])));
    // The pointer array and its strings are one block, so a single call frees them, after the last
    // string was converted.
    LocalFree(wide);
    args = std::move(parsed);
}
