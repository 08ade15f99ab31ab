// The wide entry point: the arguments arrive as UTF-16 and go on as UTF-8, whatever the code
// page of the system. The main thread is a COM apartment for the whole run, as the shell's calls
// (web addresses, started programs) ask.
#include <framework/core/main.h>

#include <framework/platform/win32/comapartment.h>
#include <framework/stdext/win32/widetext.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    const ComApartment apartment;
    std::vector<std::string> args;
    for(int i = 0; i < argc; ++i)
        args.push_back(stdext::wide_to_utf8(argv[i], std::wcslen(argv[i])));
    return runClient(std::move(args));
}
