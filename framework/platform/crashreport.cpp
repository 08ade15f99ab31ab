#include <framework/platform/crashreport.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>

namespace crashreport {

namespace {

struct NamedCode
{
    uint32 code;
    const char* name;
};

constexpr NamedCode kExceptionNames[] = {
    {0x80000001, "Guard page"},
    {0x80000002, "Datatype misalignment"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0xC0000005, "Access violation"},
    {0xC0000006, "In page error"},
    {0xC0000008, "Invalid handle"},
    {0xC000001D, "Illegal instruction"},
    {0xC0000025, "Noncontinuable exception"},
    {0xC0000026, "Invalid disposition"},
    {0xC000008C, "Array bounds exceeded"},
    {0xC000008D, "Float denormal operand"},
    {0xC000008E, "Float divide by zero"},
    {0xC000008F, "Float inexact result"},
    {0xC0000090, "Float invalid operation"},
    {0xC0000091, "Float overflow"},
    {0xC0000092, "Float stack check"},
    {0xC0000093, "Float underflow"},
    {0xC0000094, "Integer divide by zero"},
    {0xC0000095, "Integer overflow"},
    {0xC0000096, "Privileged instruction"},
    {0xC00000FD, "Stack overflow"},
};

constexpr uint32 kDatatypeMisalignment = 0x80000002;
constexpr uint32 kBreakpoint = 0x80000003;
constexpr uint32 kSingleStep = 0x80000004;
constexpr uint32 kAccessViolation = 0xC0000005;
constexpr uint32 kInPageError = 0xC0000006;
constexpr uint32 kIllegalInstruction = 0xC000001D;
constexpr uint32 kArrayBoundsExceeded = 0xC000008C;
constexpr uint32 kFloatDivideByZero = 0xC000008E;
constexpr uint32 kFloatInexactResult = 0xC000008F;
constexpr uint32 kFloatInvalidOperation = 0xC0000090;
constexpr uint32 kFloatOverflow = 0xC0000091;
constexpr uint32 kFloatUnderflow = 0xC0000093;
constexpr uint32 kIntegerDivideByZero = 0xC0000094;
constexpr uint32 kIntegerOverflow = 0xC0000095;
constexpr uint32 kPrivilegedInstruction = 0xC0000096;
constexpr uint32 kStackOverflow = 0xC00000FD;

// A fault this close to the stack pointer is a push or a local beyond the end of the stack.
constexpr uintptr_t kStackFaultReach = 64 * 1024;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Appends printf-style text to a fixed buffer; output beyond its end is dropped.
class Writer
{
public:
    Writer(char* out, size_t capacity) : m_out(out), m_capacity(capacity)
    {
        if(m_capacity > 0)
            m_out[0] = '\0';
    }

    [[gnu::format(printf, 2, 3)]] void add(const char* format, ...)
    {
        if(m_length + 1 >= m_capacity)
            return;
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(m_out + m_length, m_capacity - m_length, format, args);
        va_end(args);
        if(written > 0)
            m_length = std::min(m_length + static_cast<size_t>(written), m_capacity - 1);
    }

    size_t length() const { return m_length; }

private:
    char* m_out;
    size_t m_capacity;
    size_t m_length = 0;
};

bool nearStackPointer(uintptr_t address, uintptr_t stackPointer)
{
    const uintptr_t distance = address > stackPointer ? address - stackPointer : stackPointer - address;
    return distance <= kStackFaultReach;
}

uint32 segvCode(uintptr_t faultAddress, uintptr_t stackPointer)
{
    return nearStackPointer(faultAddress, stackPointer) ? kStackOverflow : kAccessViolation;
}

uint32 fpeCode(int signalCode)
{
    switch(signalCode) {
    case FPE_INTDIV: return kIntegerDivideByZero;
    case FPE_INTOVF: return kIntegerOverflow;
    case FPE_FLTDIV: return kFloatDivideByZero;
    case FPE_FLTOVF: return kFloatOverflow;
    case FPE_FLTUND: return kFloatUnderflow;
    case FPE_FLTRES: return kFloatInexactResult;
    case FPE_FLTINV: return kFloatInvalidOperation;
    case FPE_FLTSUB: return kArrayBoundsExceeded;
    default: return SIGFPE;
    }
}

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(int64 days, int64& year, int& month, int& day)
{
    const int64 z = days + 719468;
    const int64 era = (z >= 0 ? z : z - 146096) / 146097;
    const int64 dayOfEra = z - era * 146097;
    const int64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

const char* exceptionName(uint32 code)
{
    for(const NamedCode& entry : kExceptionNames)
        if(entry.code == code)
            return entry.name;
    return "Unknown exception";
}

uint32 exceptionCode(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer)
{
    if(signalCode <= 0)
        return static_cast<uint32>(signal);
    switch(signal) {
    case SIGSEGV: return segvCode(faultAddress, stackPointer);
    case SIGBUS: return signalCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kPrivilegedInstruction : kIllegalInstruction;
    case SIGFPE: return fpeCode(signalCode);
    case SIGTRAP: return signalCode == TRAP_TRACE ? kSingleStep : kBreakpoint;
    default: return static_cast<uint32>(signal);
    }
}

size_t format(const Input& input, char* out, size_t capacity)
{
    Writer writer(out, capacity);
    writer.add("== application crashed\n");
    writer.add("app name: %s\n", input.appName);
    writer.add("app version: %s\n", input.appVersion);
    writer.add("build compiler: %s\n", input.buildCompiler);
    writer.add("build date: %s\n", input.buildDate);
    writer.add("build type: %s\n", input.buildType);
    writer.add("build revision: %s (%s)\n", input.buildRevision, input.buildCommit);
    writer.add("crash date: %s\n", input.crashDate);
    writer.add("exception: %s (0x%08lx)\n", exceptionName(input.exceptionCode),
               static_cast<unsigned long>(input.exceptionCode));
    writer.add("exception address: 0x%08lx\n", static_cast<unsigned long>(input.exceptionAddress));
    writer.add("  backtrace:\n");
    // Module files and symbol names are cut where the system's own lookups cut them.
    int number = 0;
    for(const Frame& frame : input.frames) {
        const char* module = frame.module ? frame.module : "Unknown";
        const unsigned long pc = frame.pc;
        if(frame.symbol)
            writer.add("    %d: %.260s(%.254s+%#0lx) [0x%016lX]\n", number, module, frame.symbol,
                       static_cast<unsigned long>(frame.displacement), pc);
        else
            writer.add("    %d: %.260s [0x%016lX]\n", number, module, pc);
        ++number;
    }
    writer.add("\n");
    return writer.length();
}

size_t formatDate(int64 unixSeconds, int64 utcOffsetSeconds, char* out, size_t capacity)
{
    const int64 local = unixSeconds + utcOffsetSeconds;
    int64 days = local / 86400;
    int64 seconds = local % 86400;
    if(seconds < 0) {
        seconds += 86400;
        --days;
    }
    int64 year = 0;
    int month = 1;
    int day = 1;
    civilFromDays(days, year, month, day);
    Writer writer(out, capacity);
    writer.add("%s %02d %lld %02d:%02d:%02d", kMonths[month - 1], day, static_cast<long long>(year),
               static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return writer.length();
}

} // namespace crashreport
