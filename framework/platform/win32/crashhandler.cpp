// The unhandled-exception filter writes the report in static storage and appends it to its
// file part by part, each as soon as it has it: first what needs no heap (the exception, its
// registers, the loaded modules), then the symbolic backtrace, whose symbol loading and stack
// walk allocate; then it logs it, with the logger's lock, which the crashed code may hold. A
// watchdog thread, made at install time, ends the process if all that has not reached the box
// within a bound; the box waits for the player, and then the filter hands the crash to the
// system's default handling, which ends the process.
#include <framework/platform/crashhandler.h>

#include <framework/core/messagebox.h>
#include <framework/platform/crashfacts.h>
#include <framework/platform/crashlog.h>
#include <framework/platform/crashreport.h>

#include <windows.h>
#include <winternl.h>
#include <dbghelp.h>
#include <psapi.h>
// The system's macro of that name would hide the engine's class.
#undef MessageBox

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

constexpr size_t kMaxFrames = 128;
constexpr size_t kMaxModules = 256;
constexpr size_t kNameBytes = 512;
// A module file of MAX_PATH characters in UTF-8.
constexpr size_t kModuleBytes = 3 * MAX_PATH + 1;
constexpr size_t kReportBytes = 512 * 1024;
// The longest current directory the system has, and the report file's name in it.
constexpr size_t kDirectoryChars = 32768;
constexpr size_t kFileChars = kDirectoryChars + 32;
// Stack kept back on the installing thread for the filter of a stack overflow.
constexpr ULONG kOverflowReserveBytes = 64 * 1024;
// The stack of the thread that reports a stack overflow.
constexpr SIZE_T kReporterStackBytes = 1024 * 1024;
// The report may wait for a lock that the crashed code or another thread holds (the heap's, the
// loader's, the logger's): the process ends anyway once this has passed without the box.
constexpr DWORD kReportTimeoutMillis = 10000;
const wchar_t* const kReportFileName = L"crashreport.log";
const char* const kBoxTitle = "Application crashed";

// The report and everything it is made of live here, so that the report needs no memory of its own.
struct CrashStorage
{
    crashreport::Frame frames[kMaxFrames];
    char frameModules[kMaxFrames][kModuleBytes];
    char symbols[kMaxFrames][kNameBytes];
    alignas(SYMBOL_INFO) char symbolInfo[sizeof(SYMBOL_INFO) + kNameBytes];
    HMODULE loaded[kMaxModules];
    crashreport::Module modules[kMaxModules];
    char moduleFiles[kMaxModules][kModuleBytes];
    wchar_t wideModule[MAX_PATH];
    crashreport::Registers registers;
    CONTEXT context;
    char date[64];
    char report[kReportBytes];
    // The file's name as the user is told it, and as the system's native open takes it.
    wchar_t wideFileName[kFileChars];
    wchar_t ntFileName[kFileChars + 8];
    char fileName[3 * kFileChars];
    char boxText[3 * kFileChars + 128];
    wchar_t wideBoxText[kFileChars + 128];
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

// The helper threads are made at install time: at the crash, making a thread would need the
// loader's lock and the heap, which the crashed code may hold.
struct Helpers
{
    // Manual-reset events: a report has started; has been written, logged and told on standard
    // error (what is left is the box, which waits for the player); has ended; uninstalled.
    HANDLE started = nullptr;
    HANDLE written = nullptr;
    HANDLE done = nullptr;
    HANDLE quit = nullptr;
    // Auto-reset: a stack overflow is to be reported.
    HANDLE overflow = nullptr;
    HANDLE watchdog = nullptr;
    HANDLE reporter = nullptr;
    DWORD reporterId = 0;
};
Helpers s_helpers;

struct OverflowReport
{
    EXCEPTION_POINTERS* exception;
    HANDLE crashedThread;
};
OverflowReport s_overflow;

void endProcess()
{
    TerminateProcess(GetCurrentProcess(), s_exitCode);
}

// Whether the event is set; false for one that could not be made.
bool isSet(HANDLE event)
{
    return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

int64 fileTimeSeconds(const FILETIME& time)
{
    const int64 ticks = static_cast<int64>((static_cast<uint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return ticks / 10000000LL - 11644473600LL;
}

// The date from the system's clock and its own local time, which follows daylight saving time
// without reading the time zone (that allocates).
void formatCrashDate()
{
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    FILETIME utcTime{};
    FILETIME localTime{};
    SystemTimeToFileTime(&utc, &utcTime);
    SystemTimeToFileTime(&local, &localTime);
    const int64 now = fileTimeSeconds(utcTime);
    // The two readings may lie a moment apart: the offset is whole minutes.
    const int64 offset = (fileTimeSeconds(localTime) - now + (now <= fileTimeSeconds(localTime) ? 30 : -30)) / 60 * 60;
    crashreport::formatDate(now, offset, s_storage.date, sizeof(s_storage.date));
}

void fillRegisters(const CONTEXT& context)
{
    crashreport::Registers& r = s_storage.registers;
    r = {context.Rax, context.Rbx, context.Rcx, context.Rdx, context.Rsi, context.Rdi,
         context.Rbp, context.Rsp, context.R8,  context.R9,  context.R10, context.R11,
         context.R12, context.R13, context.R14, context.R15, context.Rip, context.EFlags};
}

// A module's file in UTF-8 like the rest of the report; null when it has none.
const char* moduleFileName(HMODULE module, char* out)
{
    const DWORD length = GetModuleFileNameW(module, s_storage.wideModule, MAX_PATH);
    const int bytes = length == 0 ? 0
                                  : WideCharToMultiByte(CP_UTF8, 0, s_storage.wideModule, static_cast<int>(length), out,
                                                        kModuleBytes - 1, nullptr, nullptr);
    if(bytes <= 0)
        return nullptr;
    out[bytes] = '\0';
    return out;
}

size_t listModules()
{
    DWORD needed = 0;
    if(!K32EnumProcessModules(GetCurrentProcess(), s_storage.loaded, sizeof(s_storage.loaded), &needed))
        return 0;
    const size_t count = std::min<size_t>(needed / sizeof(HMODULE), kMaxModules);
    size_t listed = 0;
    for(size_t i = 0; i < count; ++i) {
        const char* file = moduleFileName(s_storage.loaded[i], s_storage.moduleFiles[listed]);
        s_storage.modules[listed++] = {reinterpret_cast<uintptr_t>(s_storage.loaded[i]), file ? file : "Unknown"};
    }
    return listed;
}

crashreport::Frame resolveFrame(HANDLE process, DWORD64 pc, size_t index)
{
    crashreport::Frame frame;
    frame.pc = static_cast<uintptr_t>(pc);
    HMODULE module = nullptr;
    if(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(pc), &module))
        frame.module = moduleFileName(module, s_storage.frameModules[index]);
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

// The symbol handler is started for the backtrace and ended after it, so that it knows every
// module loaded at the time of the crash: the GL driver and others loaded after start-up too.
size_t walkSymbols(const CONTEXT& faultContext, HANDLE thread)
{
    HANDLE process = GetCurrentProcess();
    SymSetOptions(SymGetOptions() | SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
    const bool symbols = SymInitialize(process, nullptr, TRUE);
    const size_t frameCount = walkStack(faultContext, thread);
    if(symbols)
        SymCleanup(process);
    return frameCount;
}

// The file's name in the current directory, as the user is told it and as the native open takes
// it: the usual open would make the system name in memory of the heap.
void nameReportFile()
{
    wchar_t* name = s_storage.wideFileName;
    const DWORD length = GetCurrentDirectoryW(kDirectoryChars, name);
    if(length == 0 || length >= kDirectoryChars) {
        name[0] = L'\0';
        std::snprintf(s_storage.fileName, sizeof(s_storage.fileName), "crashreport.log");
        return;
    }
    if(name[length - 1] != L'\\')
        std::wcscat(name, L"\\");
    std::wcscat(name, kReportFileName);
    if(!WideCharToMultiByte(CP_UTF8, 0, name, -1, s_storage.fileName, sizeof(s_storage.fileName), nullptr, nullptr))
        std::snprintf(s_storage.fileName, sizeof(s_storage.fileName), "crashreport.log");
    // "\\server\share\..." is "\??\UNC\server\share\..." to the native calls.
    const bool network = name[0] == L'\\' && name[1] == L'\\';
    std::wcscpy(s_storage.ntFileName, network ? L"\\??\\UNC\\" : L"\\??\\");
    std::wcscat(s_storage.ntFileName, network ? name + 2 : name);
}

// Opens the file for appending (created when missing); the report is only ever appended to, so
// earlier crashes are kept.
HANDLE openReportFile()
{
    if(s_storage.wideFileName[0] == L'\0')
        return INVALID_HANDLE_VALUE;
    UNICODE_STRING name{};
    name.Buffer = s_storage.ntFileName;
    name.Length = static_cast<USHORT>(std::min<size_t>(std::wcslen(s_storage.ntFileName) * sizeof(wchar_t), 0xFFFE));
    name.MaximumLength = name.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE file = nullptr;
    if(NtCreateFile(&file, FILE_APPEND_DATA | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN_IF,
                    FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0) < 0)
        return INVALID_HANDLE_VALUE;
    return file;
}

// Appends a part of the report; false when the file is not open or the write is short.
bool appendPart(HANDLE file, const char* part, size_t length)
{
    DWORD written = 0;
    return file != INVALID_HANDLE_VALUE && WriteFile(file, part, static_cast<DWORD>(length), &written, nullptr) &&
           written == length;
}

// Standard error always has the box's text; a program that shows boxes on the desktop also gets
// the box, modal without an owner, in front of everything (a full-screen game's window too). The
// watchdog is stopped first: the box waits for the player as long as the player needs.
void showBox()
{
    const int length =
        std::snprintf(s_storage.boxText, sizeof(s_storage.boxText),
                      "The application has crashed.\n\nA crash report has been written to:\n%s", s_storage.fileName);
    if(length > 0) {
        std::fprintf(stderr, "%s: %s\n", kBoxTitle, s_storage.boxText);
        std::fflush(stderr);
    }
    if(s_helpers.written)
        SetEvent(s_helpers.written);
    if(length > 0 && MessageBox::hasDialog() &&
       MultiByteToWideChar(CP_UTF8, 0, s_storage.boxText, -1, s_storage.wideBoxText,
                           static_cast<int>(std::size(s_storage.wideBoxText))))
        MessageBoxW(nullptr, s_storage.wideBoxText, L"Application crashed",
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL | MB_TOPMOST | MB_SETFOREGROUND);
}

void report(EXCEPTION_POINTERS* exception, HANDLE crashedThread)
{
    if(s_helpers.started)
        SetEvent(s_helpers.started);
    const CONTEXT& context = *exception->ContextRecord;
    crashreport::Input input;
    crashfacts::fill(input);
    formatCrashDate();
    input.crashDate = s_storage.date;
    input.exceptionCode = exception->ExceptionRecord->ExceptionCode;
    input.exceptionAddress = reinterpret_cast<uintptr_t>(exception->ExceptionRecord->ExceptionAddress);
    fillRegisters(context);
    input.registers = &s_storage.registers;

    nameReportFile();
    HANDLE file = openReportFile();
    bool saved = false;
    const size_t length = crashreport::writeInParts(
        input, s_storage.report, sizeof(s_storage.report),
        [file](const char* part, size_t partLength) { return appendPart(file, part, partLength); },
        [] { return std::span<const crashreport::Module>(s_storage.modules, listModules()); },
        [&] { return std::span<const crashreport::Frame>(s_storage.frames, walkSymbols(context, crashedThread)); },
        saved);
    if(file != INVALID_HANDLE_VALUE)
        saved = CloseHandle(file) && saved;

    crashlog::logReport(s_storage.report, length, saved, s_storage.fileName);
    showBox();
    if(s_helpers.done)
        SetEvent(s_helpers.done);
}

// Ends the process unless the report under way reaches the box in time.
DWORD WINAPI watchReports(void* ready)
{
    SetEvent(ready);
    const HANDLE wake[] = {s_helpers.started, s_helpers.quit};
    if(WaitForMultipleObjects(2, wake, FALSE, INFINITE) != WAIT_OBJECT_0)
        return 0;
    const HANDLE end[] = {s_helpers.written, s_helpers.quit};
    if(WaitForMultipleObjects(2, end, FALSE, kReportTimeoutMillis) == WAIT_TIMEOUT)
        endProcess();
    return 0;
}

// What is left of an overflowed stack does not hold the walk, the log and the box: they run on
// this thread while the crashed one waits.
DWORD WINAPI reportOverflows(void* ready)
{
    // The C library makes a thread's own data on the thread's first formatting, from the heap:
    // that happens now, not in the report.
    char scratch[32];
    std::snprintf(scratch, sizeof(scratch), "%d", errno);
    SetEvent(ready);
    const HANDLE wake[] = {s_helpers.overflow, s_helpers.quit};
    if(WaitForMultipleObjects(2, wake, FALSE, INFINITE) == WAIT_OBJECT_0)
        report(s_overflow.exception, s_overflow.crashedThread);
    return 0;
}

// Waits for the report under way on another thread: as long as the box waits for the player,
// but no longer than the bound before it.
void awaitReport()
{
    while(s_helpers.done && WaitForSingleObject(s_helpers.done, kReportTimeoutMillis) == WAIT_TIMEOUT)
        if(!isSet(s_helpers.written))
            endProcess();
}

void reportOnStackOfItsOwn(EXCEPTION_POINTERS* exception)
{
    s_overflow = {exception, nullptr};
    if(!s_helpers.reporter || !DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                                               &s_overflow.crashedThread, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    s_reportingThread = s_helpers.reporterId;
    SetEvent(s_helpers.overflow);
    awaitReport();
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception)
{
    const DWORD self = GetCurrentThreadId();
    DWORD crashed = 0;
    if(!s_crashingThread.compare_exchange_strong(crashed, self)) {
        // The system's search may come back here once a report is done (a stack overflow is
        // reported when raised); a crash inside the report itself ends the process at once; a
        // crash on another thread waits for the first report, then goes to the default handling
        // as the first does (an overflowed stack ends the process, as below).
        if(s_reported)
            return EXCEPTION_CONTINUE_SEARCH;
        if(self == crashed || self == s_reportingThread)
            TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
        awaitReport();
        if(exception->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW)
            endProcess();
        return EXCEPTION_CONTINUE_SEARCH;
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
    endProcess();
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

// A new thread sets itself up when it first runs, from the heap and under the loader's lock:
// each helper is waited for until it runs.
HANDLE startHelper(LPTHREAD_START_ROUTINE run, SIZE_T stackBytes, DWORD* id)
{
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if(!ready)
        return nullptr;
    HANDLE thread = CreateThread(nullptr, stackBytes, run, ready, STACK_SIZE_PARAM_IS_A_RESERVATION, id);
    if(thread)
        WaitForSingleObject(ready, kReportTimeoutMillis);
    CloseHandle(ready);
    return thread;
}

void startHelpers()
{
    for(HANDLE* event : {&s_helpers.started, &s_helpers.written, &s_helpers.done, &s_helpers.quit})
        *event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_helpers.overflow = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if(!s_helpers.quit)
        return;
    if(s_helpers.started && s_helpers.written)
        s_helpers.watchdog = startHelper(watchReports, 64 * 1024, nullptr);
    if(s_helpers.overflow && s_helpers.done)
        s_helpers.reporter = startHelper(reportOverflows, kReporterStackBytes, &s_helpers.reporterId);
}

void stopHelpers()
{
    if(s_helpers.quit)
        SetEvent(s_helpers.quit);
    for(HANDLE thread : {s_helpers.watchdog, s_helpers.reporter}) {
        if(!thread)
            continue;
        WaitForSingleObject(thread, kReportTimeoutMillis);
        CloseHandle(thread);
    }
    for(HANDLE event : {s_helpers.started, s_helpers.written, s_helpers.done, s_helpers.quit, s_helpers.overflow})
        if(event)
            CloseHandle(event);
    s_helpers = {};
}

} // namespace

void installCrashHandler()
{
    bool installed = false;
    if(!s_installed.compare_exchange_strong(installed, true))
        return;
    ULONG reserve = kOverflowReserveBytes;
    SetThreadStackGuarantee(&reserve);
    startHelpers();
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
    stopHelpers();
}

// The filter reads the local time itself when it runs: the system's call takes no lock of the
// program's.
void crashfacts::refreshUtcOffset() {}
