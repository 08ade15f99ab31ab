// The unhandled-exception filter writes the report in static storage and appends it to its
// file with plain system calls before the logger, whose lock the crashed code may hold: the log
// is written under a watchdog, which is stopped before the box. The box waits for the player,
// and then the filter hands the crash to the system's default handling, which ends the process.
#include <framework/platform/crashhandler.h>

#include <framework/core/logger.h>
#include <framework/core/messagebox.h>
#include <framework/platform/crashfacts.h>
#include <framework/platform/crashreport.h>
#include <framework/stdext/format.h>
#include <framework/stdext/win32/widetext.h>

#include <windows.h>
#include <dbghelp.h>
// The system's macro of that name would hide the engine's class.
#undef MessageBox

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr size_t kMaxFrames = 128;
constexpr size_t kNameBytes = 512;
// A module file of MAX_PATH characters in UTF-8.
constexpr size_t kModuleBytes = 3 * MAX_PATH + 1;
constexpr size_t kReportBytes = 128 * 1024;
// Stack kept back on the installing thread for the filter of a stack overflow.
constexpr ULONG kOverflowReserveBytes = 64 * 1024;
// The stack of the thread that reports a stack overflow.
constexpr SIZE_T kReporterStackBytes = 1024 * 1024;
// Logging may wait for a lock that the crashed code held; the process ends anyway after this.
constexpr DWORD kLogTimeoutMillis = 5000;
const wchar_t* const kReportFileName = L"crashreport.log";
const char* const kBoxTitle = "Application crashed";

// The report and everything it is made of live here, so that the report needs no memory of its own.
struct CrashStorage
{
    crashreport::Frame frames[kMaxFrames];
    wchar_t wideModule[MAX_PATH];
    char modules[kMaxFrames][kModuleBytes];
    char symbols[kMaxFrames][kNameBytes];
    alignas(SYMBOL_INFO) char symbolInfo[sizeof(SYMBOL_INFO) + kNameBytes];
    CONTEXT context;
    char date[64];
    char report[kReportBytes];
    wchar_t wideFileName[MAX_PATH + 32];
    char fileName[3 * (MAX_PATH + 32)];
};

CrashStorage s_storage;
std::atomic<bool> s_installed{false};
// What the install replaced or added.
LPTOP_LEVEL_EXCEPTION_FILTER s_previousFilter = nullptr;
PVOID s_overflowHandler = nullptr;
// The thread whose crash is reported and the one that reports it (the same but for a stack
// overflow), 0 before any; whether the report is done.
std::atomic<DWORD> s_crashingThread{0};
std::atomic<DWORD> s_reportingThread{0};
std::atomic<bool> s_reported{false};
std::atomic<DWORD> s_exitCode{0};

int64 unixNow()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const int64 fileTime = static_cast<int64>((static_cast<uint64>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    return fileTime / 10000000LL - 11644473600LL;
}

// The local time zone's distance from UTC now: a crash after a change to or from daylight
// saving time has the hour of the change's side.
long utcOffsetNow()
{
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = GetTimeZoneInformation(&zone);
    if(kind == TIME_ZONE_ID_INVALID)
        return 0;
    long bias = zone.Bias;
    if(kind == TIME_ZONE_ID_DAYLIGHT)
        bias += zone.DaylightBias;
    else if(kind == TIME_ZONE_ID_STANDARD)
        bias += zone.StandardBias;
    return -bias * 60;
}

// The file of the module that holds an address, in UTF-8 like the rest of the report; null
// when no module holds it.
const char* moduleFile(DWORD64 address, size_t index)
{
    HMODULE module = nullptr;
    if(!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(address), &module))
        return nullptr;
    const DWORD length = GetModuleFileNameW(module, s_storage.wideModule, MAX_PATH);
    const int bytes = length == 0 ? 0
                                  : WideCharToMultiByte(CP_UTF8, 0, s_storage.wideModule, static_cast<int>(length),
                                                        s_storage.modules[index], kModuleBytes - 1, nullptr, nullptr);
    if(bytes <= 0)
        return nullptr;
    s_storage.modules[index][bytes] = '\0';
    return s_storage.modules[index];
}

crashreport::Frame resolveFrame(HANDLE process, DWORD64 pc, size_t index)
{
    crashreport::Frame frame;
    frame.pc = static_cast<uintptr_t>(pc);
    frame.module = moduleFile(pc, index);
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(s_storage.symbolInfo);
    std::memset(symbol, 0, sizeof(SYMBOL_INFO));
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = kNameBytes - 1;
    DWORD64 displacement = 0;
    if(SymFromAddr(process, pc, &displacement, symbol)) {
        std::snprintf(s_storage.symbols[index], kNameBytes, "%s", symbol->Name);
        frame.symbol = s_storage.symbols[index];
        frame.displacement = static_cast<uintptr_t>(displacement);
    }
    return frame;
}

// The frames from the faulting instruction outwards, walked from the fault's own context on the
// thread that crashed.
size_t walkStack(const CONTEXT& faultContext, HANDLE thread)
{
    HANDLE process = GetCurrentProcess();
    s_storage.context = faultContext;
    STACKFRAME64 frame{};
    frame.AddrPC.Offset = faultContext.Rip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = faultContext.Rbp;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Offset = faultContext.Rsp;
    frame.AddrStack.Mode = AddrModeFlat;
    size_t count = 0;
    while(count < kMaxFrames && StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, thread, &frame, &s_storage.context,
                                            nullptr, SymFunctionTableAccess64, SymGetModuleBase64, nullptr)) {
        if(frame.AddrPC.Offset == 0)
            break;
        s_storage.frames[count] = resolveFrame(process, frame.AddrPC.Offset, count);
        ++count;
    }
    if(count == 0)
        s_storage.frames[count++] = resolveFrame(process, faultContext.Rip, 0);
    return count;
}

// The symbol handler is started for the report and ended after it, so that it knows every module
// loaded at the time of the crash: the GL driver and others loaded after start-up too.
size_t formatReport(const EXCEPTION_POINTERS& exception, HANDLE thread)
{
    HANDLE process = GetCurrentProcess();
    SymSetOptions(SymGetOptions() | SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
    const bool symbols = SymInitialize(process, nullptr, TRUE);
    const size_t frameCount = walkStack(*exception.ContextRecord, thread);
    crashreport::formatDate(unixNow(), utcOffsetNow(), s_storage.date, sizeof(s_storage.date));

    crashreport::Input input;
    crashfacts::fill(input);
    input.crashDate = s_storage.date;
    input.exceptionCode = exception.ExceptionRecord->ExceptionCode;
    input.exceptionAddress = reinterpret_cast<uintptr_t>(exception.ExceptionRecord->ExceptionAddress);
    input.frames = std::span<const crashreport::Frame>(s_storage.frames, frameCount);
    const size_t length = crashreport::format(input, s_storage.report, sizeof(s_storage.report));
    if(symbols)
        SymCleanup(process);
    return length;
}

// Appends to the file in the current directory (created when missing); the report is only ever
// appended to, so earlier crashes are kept.
bool appendReport(size_t length)
{
    HANDLE file = CreateFileW(kReportFileName, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if(file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool complete =
        WriteFile(file, s_storage.report, static_cast<DWORD>(length), &written, nullptr) && written == length;
    return CloseHandle(file) && complete;
}

// The file's full name as the user is told it.
void nameReportFile()
{
    const DWORD length = GetFullPathNameW(kReportFileName, MAX_PATH + 32, s_storage.wideFileName, nullptr);
    if(length == 0 || length >= MAX_PATH + 32 ||
       !WideCharToMultiByte(CP_UTF8, 0, s_storage.wideFileName, -1, s_storage.fileName, sizeof(s_storage.fileName),
                            nullptr, nullptr))
        std::snprintf(s_storage.fileName, sizeof(s_storage.fileName), "crashreport.log");
}

DWORD WINAPI endAfterTimeout(void* stopped)
{
    if(WaitForSingleObject(stopped, kLogTimeoutMillis) == WAIT_TIMEOUT)
        TerminateProcess(GetCurrentProcess(), s_exitCode);
    return 0;
}

// The logger allocates and locks: a watchdog ends the process if it never returns, and is gone
// before the box, which waits for the player as long as the player needs.
void logReport(size_t length, bool saved)
{
    HANDLE stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE watchdog = stopped ? CreateThread(nullptr, 64 * 1024, endAfterTimeout, stopped, 0, nullptr) : nullptr;
    g_logger.info(std::string(s_storage.report, length));
    if(saved)
        g_logger.info(stdext::format("Crash report saved to file %s", s_storage.fileName));
    else
        g_logger.error("Failed to save crash report!");
    if(watchdog) {
        SetEvent(stopped);
        WaitForSingleObject(watchdog, INFINITE);
        CloseHandle(watchdog);
    }
    if(stopped)
        CloseHandle(stopped);
}

// Standard error always has the box's text; a program that shows boxes on the desktop also gets
// the box, modal without an owner, in front of everything (a full-screen game's window too).
void showBox()
{
    const std::string text =
        stdext::format("The application has crashed.\n\nA crash report has been written to:\n%s", s_storage.fileName);
    std::fprintf(stderr, "%s: %s\n", kBoxTitle, text.c_str());
    std::fflush(stderr);
    if(MessageBox::hasDialog())
        MessageBoxW(nullptr, stdext::utf8_to_wide(text).c_str(), stdext::utf8_to_wide(kBoxTitle).c_str(),
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL | MB_TOPMOST | MB_SETFOREGROUND);
}

void report(EXCEPTION_POINTERS* exception, HANDLE crashedThread)
{
    const size_t length = formatReport(*exception, crashedThread);
    const bool saved = appendReport(length);
    nameReportFile();
    logReport(length, saved);
    showBox();
}

struct OverflowReport
{
    EXCEPTION_POINTERS* exception;
    HANDLE crashedThread;
};
OverflowReport s_overflow;

DWORD WINAPI reportOverflow(void*)
{
    report(s_overflow.exception, s_overflow.crashedThread);
    return 0;
}

// What is left of an overflowed stack does not hold the walk, the log and the box: they run on
// a thread of their own while the crashed one waits.
void reportOnStackOfItsOwn(EXCEPTION_POINTERS* exception)
{
    s_overflow = {exception, nullptr};
    if(!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &s_overflow.crashedThread, 0,
                        FALSE, DUPLICATE_SAME_ACCESS))
        return;
    DWORD reporterId = 0;
    HANDLE reporter =
        CreateThread(nullptr, kReporterStackBytes, reportOverflow, nullptr, CREATE_SUSPENDED, &reporterId);
    if(!reporter)
        return;
    s_reportingThread = reporterId;
    ResumeThread(reporter);
    WaitForSingleObject(reporter, INFINITE);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception)
{
    const DWORD self = GetCurrentThreadId();
    DWORD crashed = 0;
    if(!s_crashingThread.compare_exchange_strong(crashed, self)) {
        // The system's search may come back here once a report is done (a stack overflow is
        // reported when raised); a crash inside the report itself ends the process at once; a
        // crash on another thread waits for the first report, whose default handling ends the
        // process.
        if(s_reported)
            return EXCEPTION_CONTINUE_SEARCH;
        if(self == crashed || self == s_reportingThread)
            TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
        for(;;)
            Sleep(INFINITE);
    }
    s_exitCode = exception->ExceptionRecord->ExceptionCode;
    s_reportingThread = self;
    if(s_exitCode != EXCEPTION_STACK_OVERFLOW) {
        report(exception, GetCurrentThread());
        s_reported = true;
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // What is left of an overflowed stack does not carry the system's own handling either (the
    // process would end as if it had succeeded): the process ends as that handling ends it.
    reportOnStackOfItsOwn(exception);
    s_reported = true;
    TerminateProcess(GetCurrentProcess(), s_exitCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

// A stack overflow is taken when it is raised: by the time the system's search reaches the
// filter, its own handlers may have used up what the guard page left.
LONG WINAPI onStackOverflow(EXCEPTION_POINTERS* exception)
{
    if(exception->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW)
        return EXCEPTION_CONTINUE_SEARCH;
    return onUnhandledException(exception);
}

} // namespace

void installCrashHandler()
{
    bool installed = false;
    if(!s_installed.compare_exchange_strong(installed, true))
        return;
    ULONG reserve = kOverflowReserveBytes;
    SetThreadStackGuarantee(&reserve);
    s_previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
    s_overflowHandler = AddVectoredExceptionHandler(1, onStackOverflow);
}

void uninstallCrashHandler()
{
    bool installed = true;
    if(!s_installed.compare_exchange_strong(installed, false))
        return;
    if(s_overflowHandler)
        RemoveVectoredExceptionHandler(s_overflowHandler);
    s_overflowHandler = nullptr;
    SetUnhandledExceptionFilter(s_previousFilter);
}

// The filter reads the time zone itself when it runs: the system's call takes no lock of the
// program's.
void crashfacts::refreshUtcOffset() {}
