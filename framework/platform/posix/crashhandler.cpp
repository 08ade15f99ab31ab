// The report is made in static storage and written to its file with plain system calls before
// anything that allocates or takes a lock of the program's (the logger, the heap): the crash may
// have happened while one of those was held. Logging comes last, under a watchdog.
#include <framework/platform/crashhandler.h>

#include <framework/core/logger.h>
#include <framework/platform/crashfacts.h>
#include <framework/platform/crashreport.h>
#include <framework/platform/posix/signalexception.h>
#include <framework/stdext/format.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
constexpr size_t kMaxFrames = 128;
constexpr size_t kReportBytes = 128 * 1024;
// Room for the handler and for what the sanitizers add to its frames.
constexpr size_t kAlternateStackBytes = 256 * 1024;
// Logging may wait for a lock that the crashed code held; the process ends anyway after this.
constexpr unsigned kLogTimeoutSeconds = 5;
const char* const kReportFileName = "crashreport.log";

// Everything the handler writes lives here, so that it needs no memory of its own.
struct CrashStorage
{
    void* addresses[kMaxFrames];
    crashreport::Frame frames[kMaxFrames];
    char date[64];
    char report[kReportBytes];
    char fileName[PATH_MAX + 32];
    char box[PATH_MAX + 128];
};

CrashStorage s_storage;
std::atomic<bool> s_installed{false};
// What the install replaced: each fatal signal's action and the alternate stack's memory.
struct sigaction s_previousActions[std::size(kFatalSignals)];
void* s_alternateStack = nullptr;
std::atomic<long> s_utcOffset{0};
// The thread whose crash is being reported, 0 before any.
std::atomic<pid_t> s_crashingThread{0};
volatile sig_atomic_t s_crashSignal = 0;

// Ends the process by the signal's default action, as if no handler had been there.
void dieOf(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signal);
    pthread_sigmask(SIG_UNBLOCK, &pending, nullptr);
}

void onLogTimeout(int)
{
    dieOf(s_crashSignal);
}

crashreport::Frame resolveFrame(uintptr_t pc)
{
    crashreport::Frame frame;
    frame.pc = pc;
    Dl_info info{};
    if(!dladdr(reinterpret_cast<void*>(pc), &info))
        return frame;
    if(info.dli_fname && *info.dli_fname)
        frame.module = info.dli_fname;
    if(info.dli_sname && info.dli_saddr) {
        frame.symbol = info.dli_sname;
        frame.displacement = pc - reinterpret_cast<uintptr_t>(info.dli_saddr);
    }
    return frame;
}

// The frames from the faulting instruction outwards. The walk itself begins in this handler and
// passes the signal trampoline; those frames are left out.
size_t walkStack(uintptr_t faultPc)
{
    const int count = backtrace(s_storage.addresses, static_cast<int>(kMaxFrames));
    int start = 0;
    while(start < count && reinterpret_cast<uintptr_t>(s_storage.addresses[start]) != faultPc)
        ++start;
    if(start == count) {
        // The unwinder could not get past the fault: the faulting instruction is all there is.
        s_storage.frames[0] = resolveFrame(faultPc);
        return 1;
    }
    size_t frames = 0;
    for(int i = start; i < count; ++i)
        s_storage.frames[frames++] = resolveFrame(reinterpret_cast<uintptr_t>(s_storage.addresses[i]));
    return frames;
}

size_t formatReport(int signal, const siginfo_t* info, const ucontext_t* context)
{
    const uintptr_t pc = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    const uintptr_t sp = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
    const size_t frameCount = walkStack(pc);

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    crashreport::formatDate(now.tv_sec, s_utcOffset, s_storage.date, sizeof(s_storage.date));

    crashreport::Input input;
    crashfacts::fill(input);
    input.crashDate = s_storage.date;
    input.exceptionCode =
        crashreport::exceptionCode(signal, info->si_code, reinterpret_cast<uintptr_t>(info->si_addr), sp);
    input.exceptionAddress = pc;
    input.frames = std::span<const crashreport::Frame>(s_storage.frames, frameCount);
    return crashreport::format(input, s_storage.report, sizeof(s_storage.report));
}

// Appends to the file in the current directory (created when missing); the report is only ever
// appended to, so earlier crashes are kept.
bool appendReport(size_t length)
{
    const int fd = open(kReportFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if(fd < 0)
        return false;
    size_t done = 0;
    while(done < length) {
        const ssize_t written = write(fd, s_storage.report + done, length - done);
        if(written < 0 && errno == EINTR)
            continue;
        if(written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    return close(fd) == 0 && done == length;
}

// The file's full name as the user is told it.
void nameReportFile()
{
    char* name = s_storage.fileName;
    if(getcwd(name, PATH_MAX))
        std::snprintf(name + std::strlen(name), sizeof(s_storage.fileName) - std::strlen(name), "/%s", kReportFileName);
    else
        std::snprintf(name, sizeof(s_storage.fileName), "%s", kReportFileName);
}

// The system's message box of a crashed process: standard error, which needs no display.
void showBox()
{
    const int length = std::snprintf(s_storage.box, sizeof(s_storage.box),
                                     "Application crashed: The application has crashed.\n\nA crash report has been "
                                     "written to:\n%s\n",
                                     s_storage.fileName);
    if(length > 0) {
        const size_t size = std::min(static_cast<size_t>(length), sizeof(s_storage.box) - 1);
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, s_storage.box, size);
    }
}

void logReport(size_t length, bool saved)
{
    struct sigaction timeout = {};
    timeout.sa_handler = onLogTimeout;
    sigemptyset(&timeout.sa_mask);
    sigaction(SIGALRM, &timeout, nullptr);
    alarm(kLogTimeoutSeconds);
    g_logger.info(std::string(s_storage.report, length));
    if(saved)
        g_logger.info(stdext::format("Crash report saved to file %s", s_storage.fileName));
    else
        g_logger.error("Failed to save crash report!");
    alarm(0);
}

void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    const pid_t self = gettid();
    pid_t reporting = 0;
    if(!s_crashingThread.compare_exchange_strong(reporting, self)) {
        // A crash inside the report itself ends the process at once; a crash on another thread
        // waits for the first report, which ends the process when it is done.
        if(reporting == self) {
            dieOf(signal);
            return;
        }
        for(;;)
            pause();
    }
    s_crashSignal = signal;
    const size_t length = formatReport(signal, info, static_cast<const ucontext_t*>(context));
    const bool saved = appendReport(length);
    nameReportFile();
    showBox();
    logReport(length, saved);
    dieOf(signal);
}

// Signal handlers run on this stack, so that a stack overflow can still be reported.
void setUpAlternateStack()
{
    void* memory = mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if(memory == MAP_FAILED)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackBytes;
    if(sigaltstack(&stack, nullptr) != 0)
        munmap(memory, kAlternateStackBytes);
    else
        s_alternateStack = memory;
}

} // namespace

void installCrashHandler()
{
    bool installed = false;
    if(!s_installed.compare_exchange_strong(installed, true))
        return;
    crashfacts::refreshUtcOffset();
    // The first walk loads the unwinder, which allocates: it must not happen in the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    setUpAlternateStack();

    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for(size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &s_previousActions[i]);
}

void uninstallCrashHandler()
{
    bool installed = true;
    if(!s_installed.compare_exchange_strong(installed, false))
        return;
    for(size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &s_previousActions[i], nullptr);
    if(s_alternateStack) {
        stack_t disabled{};
        disabled.ss_flags = SS_DISABLE;
        sigaltstack(&disabled, nullptr);
        munmap(s_alternateStack, kAlternateStackBytes);
        s_alternateStack = nullptr;
    }
}

// The time zone is read here, outside the handler: the C library's local-time functions lock.
void crashfacts::refreshUtcOffset()
{
    const time_t now = time(nullptr);
    tm local{};
    if(localtime_r(&now, &local))
        s_utcOffset = local.tm_gmtoff;
}
