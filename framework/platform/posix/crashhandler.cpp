// The report is made in static storage and written to its file with plain system calls, part by
// part as soon as each is made: the exception and its registers first, then the loaded modules
// and the backtrace, whose look-ups take the dynamic loader's lock; the logger, which allocates
// and takes a lock of the program's, comes last. The crash may have happened while any of those
// was held: a watchdog started with the handler ends the process if the report does not.
#include <framework/platform/crashhandler.h>

#include <framework/platform/crashfacts.h>
#include <framework/platform/crashlog.h>
#include <framework/platform/crashreport.h>
#include <framework/platform/posix/signalexception.h>

#include <dlfcn.h>
#include <link.h>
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
constexpr size_t kMaxModules = 256;
constexpr size_t kReportBytes = 256 * 1024;
// Room for the handler and for what the sanitizers add to its frames.
constexpr size_t kAlternateStackBytes = 256 * 1024;
// The report may wait for a lock that the crashed code held (the loader's, the logger's); the
// process ends anyway after this.
constexpr unsigned kReportTimeoutSeconds = 10;
const char* const kReportFileName = "crashreport.log";

// Everything the handler writes lives here, so that it needs no memory of its own.
struct CrashStorage
{
    void* addresses[kMaxFrames];
    crashreport::Frame frames[kMaxFrames];
    crashreport::Module modules[kMaxModules];
    char program[PATH_MAX];
    crashreport::Registers registers;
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

void onReportTimeout(int)
{
    dieOf(s_crashSignal);
}

// The watchdog: the alarm's signal ends the process as the crash would have.
void startWatchdog()
{
    struct sigaction timeout = {};
    timeout.sa_handler = onReportTimeout;
    sigemptyset(&timeout.sa_mask);
    sigaction(SIGALRM, &timeout, nullptr);
    alarm(kReportTimeoutSeconds);
}

void fillRegisters(const ucontext_t& context)
{
    const greg_t* g = context.uc_mcontext.gregs;
    const auto value = [g](int index) { return static_cast<uint64>(g[index]); };
    s_storage.registers = {value(REG_RAX), value(REG_RBX), value(REG_RCX), value(REG_RDX), value(REG_RSI),
                           value(REG_RDI), value(REG_RBP), value(REG_RSP), value(REG_R8),  value(REG_R9),
                           value(REG_R10), value(REG_R11), value(REG_R12), value(REG_R13), value(REG_R14),
                           value(REG_R15), value(REG_RIP), value(REG_EFL)};
}

int addModule(dl_phdr_info* info, size_t, void* count)
{
    size_t& listed = *static_cast<size_t*>(count);
    if(listed == kMaxModules)
        return 1;
    // The program itself has no name here.
    const char* file = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : s_storage.program;
    s_storage.modules[listed++] = {static_cast<uintptr_t>(info->dlpi_addr), file};
    return 0;
}

size_t listModules()
{
    const ssize_t length = readlink("/proc/self/exe", s_storage.program, sizeof(s_storage.program) - 1);
    s_storage.program[length > 0 ? length : 0] = '\0';
    size_t listed = 0;
    dl_iterate_phdr(addModule, &listed);
    return listed;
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

// Opens the file in the current directory for appending (created when missing); the report is
// only ever appended to, so earlier crashes are kept.
int openReportFile()
{
    return open(kReportFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

// Appends a part of the report; false when the file is not open or the write is short.
bool appendPart(int fd, const char* part, size_t length)
{
    if(fd < 0)
        return false;
    size_t done = 0;
    while(done < length) {
        const ssize_t written = write(fd, part + done, length - done);
        if(written < 0 && errno == EINTR)
            continue;
        if(written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    return done == length;
}

// Makes the report and writes it to its file part by part; returns its length.
size_t writeReport(int signal, const siginfo_t* info, const ucontext_t* context, bool& saved)
{
    const uintptr_t pc = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    const uintptr_t sp = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    crashreport::formatDate(now.tv_sec, s_utcOffset, s_storage.date, sizeof(s_storage.date));

    crashreport::Input input;
    crashfacts::fill(input);
    input.crashDate = s_storage.date;
    input.exceptionCode =
        crashreport::exceptionCode(signal, info->si_code, reinterpret_cast<uintptr_t>(info->si_addr), sp);
    input.exceptionAddress = pc;
    fillRegisters(*context);
    input.registers = &s_storage.registers;

    const int fd = openReportFile();
    const size_t length = crashreport::writeInParts(
        input, s_storage.report, sizeof(s_storage.report),
        [fd](const char* part, size_t partLength) { return appendPart(fd, part, partLength); },
        [] { return std::span<const crashreport::Module>(s_storage.modules, listModules()); },
        [pc] { return std::span<const crashreport::Frame>(s_storage.frames, walkStack(pc)); }, saved);
    if(fd >= 0)
        saved = close(fd) == 0 && saved;
    return length;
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

void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    const pid_t self = gettid();
    pid_t reporting = 0;
    if(!s_crashingThread.compare_exchange_strong(reporting, self)) {
        // A crash inside the report itself ends the process at once; a crash on another thread
        // waits for the first report, which ends the process when it is done, or its watchdog.
        if(reporting == self) {
            dieOf(signal);
            return;
        }
        for(;;)
            pause();
    }
    s_crashSignal = signal;
    startWatchdog();
    bool saved = false;
    const size_t length = writeReport(signal, info, static_cast<const ucontext_t*>(context), saved);
    nameReportFile();
    showBox();
    crashlog::logReport(s_storage.report, length, saved, s_storage.fileName);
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
    // The handler stays for the whole report: a thread that faults while another reports waits
    // for that report instead of ending the process before it is written. The handler's own
    // signal is blocked while it runs, so a fault inside it ends the process as without one.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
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
