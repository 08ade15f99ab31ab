// The unhandled-exception filter writes the report in static storage and appends it to its
// file with plain system calls before anything that allocates or takes a lock of the program's
// (the message box, the logger, the heap): the crash may have happened while one was held.
// Logging comes last, under a watchdog; then the process ends with the exception's code, as the
// system would have ended it.
#include <framework/platform/crashhandler.h>

#include <framework/core/logger.h>
#include <framework/core/messagebox.h>
#include <framework/platform/crashfacts.h>
#include <framework/platform/crashreport.h>
#include <framework/stdext/format.h>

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
constexpr size_t kReportBytes = 128 * 1024;
// Stack kept back on the installing thread for the filter of a stack overflow.
constexpr ULONG kOverflowReserveBytes = 64 * 1024;
// The stack of the thread that reports a stack overflow.
constexpr SIZE_T kReporterStackBytes = 1024 * 1024;
// Logging may wait for a lock that the crashed code held; the process ends anyway after this.
constexpr DWORD kLogTimeoutMillis = 5000;
const wchar_t* const kReportFileName = L"crashreport.log";

// Everything the filter writes lives here, so that it needs no memory of its own.
struct CrashStorage
{
    crashreport::Frame frames[kMaxFrames];
    char modules[kMaxFrames][kNameBytes];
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
UINT s_previousErrorMode = 0;
std::atomic<long> s_utcOffset{0};
std::atomic<DWORD> s_crashingThread{0};
std::atomic<DWORD> s_exitCode{0};

int64 unixNow()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const int64 fileTime = static_cast<int64>((static_cast<uint64>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    return fileTime / 10000000LL - 11644473600LL;
}

crashreport::Frame resolveFrame(HANDLE process, DWORD64 pc, size_t index)
{
    crashreport::Frame frame;
    frame.pc = static_cast<uintptr_t>(pc);
    HMODULE module = nullptr;
    if(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(pc), &module) &&
       GetModuleFileNameA(module, s_storage.modules[index], kNameBytes) > 0)
        frame.module = s_storage.modules[index];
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

size_t formatReport(const EXCEPTION_POINTERS& exception, HANDLE thread)
{
    const size_t frameCount = walkStack(*exception.ContextRecord, thread);
    crashreport::formatDate(unixNow(), s_utcOffset, s_storage.date, sizeof(s_storage.date));

    crashreport::Input input;
    crashfacts::fill(input);
    input.crashDate = s_storage.date;
    input.exceptionCode = exception.ExceptionRecord->ExceptionCode;
    input.exceptionAddress = reinterpret_cast<uintptr_t>(exception.ExceptionRecord->ExceptionAddress);
    input.frames = std::span<const crashreport::Frame>(s_storage.frames, frameCount);
    return crashreport::format(input, s_storage.report, sizeof(s_storage.report));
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

DWORD WINAPI endAfterTimeout(void*)
{
    Sleep(kLogTimeoutMillis);
    TerminateProcess(GetCurrentProcess(), s_exitCode);
    return 0;
}

// The box and the log allocate and lock: a watchdog ends the process if they never return.
void tellAndLog(size_t length, bool saved)
{
    HANDLE watchdog = CreateThread(nullptr, 64 * 1024, endAfterTimeout, nullptr, 0, nullptr);
    if(watchdog)
        CloseHandle(watchdog);
    MessageBox::show(
        "Application crashed",
        stdext::format("The application has crashed.\n\nA crash report has been written to:\n%s", s_storage.fileName),
        MessageBox::Icon::Error);
    g_logger.info(std::string(s_storage.report, length));
    if(saved)
        g_logger.info(stdext::format("Crash report saved to file %s", s_storage.fileName));
    else
        g_logger.error("Failed to save crash report!");
}

void report(EXCEPTION_POINTERS* exception, HANDLE crashedThread)
{
    const size_t length = formatReport(*exception, crashedThread);
    const bool saved = appendReport(length);
    nameReportFile();
    tellAndLog(length, saved);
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

// What is left of an overflowed stack does not hold the walk, the box and the log: they run on
// a thread of their own while the crashed one waits. Should that thread not end, the watchdog's
// bound still ends the process.
void reportOnStackOfItsOwn(EXCEPTION_POINTERS* exception)
{
    s_overflow = {exception, nullptr};
    if(!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &s_overflow.crashedThread, 0,
                        FALSE, DUPLICATE_SAME_ACCESS))
        return;
    HANDLE reporter = CreateThread(nullptr, kReporterStackBytes, reportOverflow, nullptr, 0, nullptr);
    if(!reporter)
        return;
    WaitForSingleObject(reporter, 2 * kLogTimeoutMillis);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception)
{
    const DWORD self = GetCurrentThreadId();
    DWORD reporting = 0;
    if(!s_crashingThread.compare_exchange_strong(reporting, self)) {
        // A crash inside the report itself ends the process at once; a crash on another thread
        // waits for the first report, which ends the process when it is done.
        if(reporting == self)
            TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
        for(;;)
            Sleep(INFINITE);
    }
    s_exitCode = exception->ExceptionRecord->ExceptionCode;
    if(s_exitCode == EXCEPTION_STACK_OVERFLOW)
        reportOnStackOfItsOwn(exception);
    else
        report(exception, GetCurrentThread());
    TerminateProcess(GetCurrentProcess(), s_exitCode);
    return EXCEPTION_EXECUTE_HANDLER;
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
    crashfacts::refreshUtcOffset();
    // Symbols are loaded now: loading them allocates, which must not happen in the filter.
    SymSetOptions(SymGetOptions() | SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
    SymInitialize(GetCurrentProcess(), nullptr, TRUE);
    ULONG reserve = kOverflowReserveBytes;
    SetThreadStackGuarantee(&reserve);
    // No dialog of the system's own for a crash: the report and our box say it.
    s_previousErrorMode = GetErrorMode();
    SetErrorMode(s_previousErrorMode | SEM_NOGPFAULTERRORBOX);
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
    SetErrorMode(s_previousErrorMode);
    SymCleanup(GetCurrentProcess());
}

// The time zone is read here, outside the filter: the C library's local-time functions lock.
void crashfacts::refreshUtcOffset()
{
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = GetTimeZoneInformation(&zone);
    if(kind == TIME_ZONE_ID_INVALID)
        return;
    long bias = zone.Bias;
    if(kind == TIME_ZONE_ID_DAYLIGHT)
        bias += zone.DaylightBias;
    else if(kind == TIME_ZONE_ID_STANDARD)
        bias += zone.StandardBias;
    s_utcOffset = -bias * 60;
}
