/*
 * Turns a crash's facts, registers, modules and frames into report text inside a buffer the caller
 * supplies, allocating nothing itself. format chains the head, module and backtrace parts, and
 * each part can also be written alone. All text goes through Writer, which cuts what does not fit
 * and keeps the buffer terminated. The returned lengths leave out the terminator. formatDate is
 * separate: the head prints the date text already in the input.
 */
#include <framework/platform/crashreport.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <utility>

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

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Appends printf-style text to a fixed buffer; output beyond its end is dropped.
class Writer
{
public:
    Writer(char* out, size_t capacity) : m_out(out), m_capacity(capacity)
    {
        // Leaves a valid empty string even if nothing is added.
        if(m_capacity > 0)
            m_out[0] = '\0';
    }

    // The attribute counts from 2 because the object itself is argument 1.
    [[gnu::format(printf, 2, 3)]] void add(const char* format, ...)
    {
        // Full once only the terminator's byte is left; this also covers a capacity of 0.
        if(m_length + 1 >= m_capacity)
            return;
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(m_out + m_length, m_capacity - m_length, format, args);
        va_end(args);
        // vsnprintf returns the length the whole text needed, not what fitted. With capacity 10
        // and 6 bytes used, adding 8 gives 14, clamped to 9.
        if(written > 0)
            m_length = std::min(m_length + static_cast<size_t>(written), m_capacity - 1);
    }

    size_t length() const { return m_length; }

private:
    char* m_out;
    size_t m_capacity;
    size_t m_length = 0;
};

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(int64 days, int64& year, int& month, int& day)
{
    // Counts from 1 March of year 0, so that a leap day falls at the end of its year. Day 0 gives
    // 719468, era 4, year 369 of the era and day 306 of that year, which comes out as 1 January
    // 1970.
    const int64 z = days + 719468;
    // Division truncates toward zero, so negative values are shifted first to round down: -1
    // belongs to era -1.
    const int64 era = (z >= 0 ? z : z - 146096) / 146097;
    const int64 dayOfEra = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives whole years.
    const int64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// The bytes of the first `characters` characters of a UTF-8 text, so that a name is cut between
// characters, never inside one.
int utf8Prefix(const char* text, size_t characters)
{
    size_t bytes = 0;
    size_t count = 0;
    // Continuation bytes do not count as characters, so the loop stops only where a new one
    // starts. For "éa" and one character it returns 2; a shorter text returns its full length.
    for(; text[bytes] != '\0'; ++bytes)
        if((static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80 && count++ == characters)
            break;
    return static_cast<int>(bytes);
}

} // namespace

const char* exceptionName(uint32 code)
{
    for(const NamedCode& entry : kExceptionNames)
        if(entry.code == code)
            return entry.name;
    // Codes not in the table still get a text, so the result is never null.
    return "Unknown exception";
}

size_t formatHead(const Input& input, char* out, size_t capacity)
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
    writer.add("exception address: 0x%08llx\n", static_cast<unsigned long long>(input.exceptionAddress));
    if(const Registers* r = input.registers) {
        const std::pair<const char*, uint64> registers[] = {
            {"rax", r->rax}, {"rbx", r->rbx}, {"rcx", r->rcx}, {"rdx", r->rdx}, {"rsi", r->rsi}, {"rdi", r->rdi},
            {"rbp", r->rbp}, {"rsp", r->rsp}, {"r8", r->r8},   {"r9", r->r9},   {"r10", r->r10}, {"r11", r->r11},
            {"r12", r->r12}, {"r13", r->r13}, {"r14", r->r14}, {"r15", r->r15}, {"rip", r->rip}, {"eflags", r->eflags}};
        writer.add("  registers:\n");
        // Four registers to a line; the 18 entries leave rip and eflags on a last line, which the
        // second newline condition ends.
        for(size_t i = 0; i < std::size(registers); ++i)
            writer.add("%s%s 0x%016llX%s", i % 4 == 0 ? "    " : "  ", registers[i].first,
                       static_cast<unsigned long long>(registers[i].second),
                       i % 4 == 3 || i + 1 == std::size(registers) ? "\n" : "");
    }
    return writer.length();
}

size_t formatModules(const Input& input, char* out, size_t capacity)
{
    Writer writer(out, capacity);
    // Without modules the heading is left out too, and the part is an empty string.
    if(input.modules.empty())
        return 0;
    writer.add("  modules:\n");
    for(const Module& module : input.modules)
        writer.add("    0x%016llX %s\n", static_cast<unsigned long long>(module.base), module.file);
    return writer.length();
}

size_t formatBacktrace(const Input& input, char* out, size_t capacity)
{
    Writer writer(out, capacity);
    writer.add("  backtrace:\n");
    // Module files and symbol names are cut where the system's own lookups cut them: at 260 and
    // 254 characters.
    int number = 0;
    for(const Frame& frame : input.frames) {
        const char* module = frame.module ? frame.module : "Unknown";
        const int moduleBytes = utf8Prefix(module, 260);
        const unsigned long long pc = frame.pc;
        // Without a symbol only the module and address are printed. With one, the offset follows
        // it in hex, as in main+0x1c; an offset of 0 prints as a plain 0.
        if(frame.symbol)
            writer.add("    %d: %.*s(%.*s+%#0llx) [0x%016llX]\n", number, moduleBytes, module,
                       utf8Prefix(frame.symbol, 254), frame.symbol, static_cast<unsigned long long>(frame.displacement),
                       pc);
        else
            writer.add("    %d: %.*s [0x%016llX]\n", number, moduleBytes, module, pc);
        ++number;
    }
    writer.add("\n");
    return writer.length();
}

size_t format(const Input& input, char* out, size_t capacity)
{
    size_t length = 0;
    // Each part starts on the terminator of the one before, joining them into one string. A full
    // buffer leaves one byte, so later parts add nothing.
    for(auto part : {formatHead, formatModules, formatBacktrace})
        length += part(input, out + length, capacity - length);
    return length;
}

size_t formatDate(int64 unixSeconds, int64 utcOffsetSeconds, char* out, size_t capacity)
{
    const int64 local = unixSeconds + utcOffsetSeconds;
    int64 days = local / 86400;
    int64 seconds = local % 86400;
    // The remainder is negative before 1970 and is borrowed from the day before: -1 becomes second
    // 86399 of day -1, "Dec 31 1969 23:59:59".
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
