// The client's Windows entry point with a stand-in for the client's run: it writes the apartment
// the run finds its thread in and the arguments it was handed, one a line, and ends with 7.
#include <framework/core/main.h>

#include <objbase.h>
#include <windows.h>

#include <string>

int runClient(std::vector<std::string> args)
{
    // A thread of a single-threaded apartment cannot join the shared one.
    const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if(SUCCEEDED(joined))
        CoUninitialize();
    std::string report = joined == RPC_E_CHANGED_MODE ? "apartment single-threaded\n" : "apartment none\n";
    for(size_t i = 1; i < args.size(); ++i)
        report += "arg " + args[i] + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    return 7;
}
