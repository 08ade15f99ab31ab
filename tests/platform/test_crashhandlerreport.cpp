/*
 * Checks the crash report's text without crashing anything: each test fills an Input by hand,
 * formats it into a plain buffer and compares the result with literal text. The later tests build
 * the same report in parts, through the separate format functions and through writeInParts with
 * its callbacks, and expect the same characters as the one-call form. The rest covers cutting to
 * small buffers and the date, which is compared with the standard library's calendar.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include <framework/platform/crashreport.h>

namespace {

// Every call also checks the buffer contract: the returned length leaves out the terminator, stays
// below the capacity even when the report is cut, and has the terminator right behind it.
std::string formatted(const crashreport::Input& input, size_t capacity = 64 * 1024)
{
    std::vector<char> buffer(capacity);
    const size_t length = crashreport::format(input, buffer.data(), buffer.size());
    EXPECT_LT(length, capacity);
    EXPECT_EQ(buffer[length], '\0');
    return std::string(buffer.data(), length);
}

// The calendar fields of a Unix time, from the standard library's calendar (the C library's
// gmtime fails for times before 1970 on Windows).
tm civilTime(int64 seconds)
{
    using namespace std::chrono;
    const sys_seconds time{std::chrono::seconds(seconds)};
    // Rounding down, not towards zero, keeps the time of day from going negative before 1970. For
    // -18000 the day is Dec 31 1969 and the clock holds 86400 - 18000 = 68400 seconds, which is
    // 19:00:00.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> clock{time - day};
    tm parts{};
    // A tm counts years from 1900 and months from 0. The weekday and the day of the year stay 0,
    // so a format that prints them would be wrong with this result.
    parts.tm_year = static_cast<int>(date.year()) - 1900;
    parts.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    parts.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.tm_hour = static_cast<int>(clock.hours().count());
    parts.tm_min = static_cast<int>(clock.minutes().count());
    parts.tm_sec = static_cast<int>(clock.seconds().count());
    return parts;
}

} // namespace

TEST(CrashReport, ExceptionNames)
{
    // The last three rows are codes without a name of their own. SIGSEGV stands for a bare signal
    // number used as the code, as happens when another process sent the signal.
    const std::pair<uint32, const char*> names[] = {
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
        {0xC0000001, "Unknown exception"},
        {0, "Unknown exception"},
        {SIGSEGV, "Unknown exception"},
    };
    for(const auto& [code, name] : names) {
        crashreport::Input input;
        input.exceptionCode = code;
        char expected[128];
        // The newlines at both ends make the search match a whole line, so a longer name that
        // merely contains the expected one fails. The code is padded to eight digits: 0 reads as
        // 0x00000000.
        std::snprintf(expected, sizeof(expected), "\nexception: %s (0x%08x)\n", name, code);
        EXPECT_NE(formatted(input).find(expected), std::string::npos) << expected;
    }
}

TEST(CrashReport, ReportLayout)
{
    // One frame for each form of a backtrace line: symbol with an offset, symbol at offset 0
    // (written +0, without 0x), module without a symbol, and neither, which reads Unknown.
    const crashreport::Frame frames[] = {
        {0x55d0c0001234, "/opt/zx/Zorvanex", "_ZN7Texture4loadEv", 0x1a},
        {0x55d0c0005678, "/opt/zx/Zorvanex", "main", 0},
        {0x7f0000001000, "/lib/x86_64-linux-gnu/libc.so.6", nullptr, 0},
        {0x1000, nullptr, nullptr, 0},
    };
    crashreport::Input input;
    input.appName = "Zorvanex";
    input.appVersion = "0.6.6";
    input.buildCompiler = "gcc 12.2.0";
    input.buildDate = "Dec  5 2026";
    input.buildType = "Release";
    input.buildRevision = "0";
    input.buildCommit = "devel";
    input.crashDate = "Dec 15 2026 08:30:00";
    input.exceptionCode = 0xC0000005;
    input.exceptionAddress = 0x55d0c0001234;
    input.frames = frames;
    // Registers and modules are not set here, and their sections are then missing altogether,
    // headings included. The exception address is in lower case without padding to sixteen digits,
    // while frame addresses are in upper case with all sixteen.
    EXPECT_EQ(formatted(input), "== application crashed\n"
                                "app name: Zorvanex\n"
                                "app version: 0.6.6\n"
                                "build compiler: gcc 12.2.0\n"
                                "build date: Dec  5 2026\n"
                                "build type: Release\n"
                                "build revision: 0 (devel)\n"
                                "crash date: Dec 15 2026 08:30:00\n"
                                "exception: Access violation (0xc0000005)\n"
                                "exception address: 0x55d0c0001234\n"
                                "  backtrace:\n"
                                "    0: /opt/zx/Zorvanex(_ZN7Texture4loadEv+0x1a) [0x000055D0C0001234]\n"
                                "    1: /opt/zx/Zorvanex(main+0) [0x000055D0C0005678]\n"
                                "    2: /lib/x86_64-linux-gnu/libc.so.6 [0x00007F0000001000]\n"
                                "    3: Unknown [0x0000000000001000]\n"
                                "\n");

    // Small addresses still get eight digits; names are cut where the system's lookups cut them.
    const std::string longName(300, 'n');
    // The name has 300 characters, more than the 254 that the report keeps; the offset after it
    // must survive the cut.
    const crashreport::Frame named[] = {{0x10, "m", longName.c_str(), 1}};
    input.exceptionAddress = 0x10;
    input.frames = named;
    const std::string report = formatted(input);
    EXPECT_NE(report.find("exception address: 0x00000010\n"), std::string::npos);
    EXPECT_NE(report.find("    0: m(" + std::string(254, 'n') + "+0x1) [0x0000000000000010]\n"), std::string::npos);

    // The bounds count characters: a UTF-8 module file is cut between two of them.
    std::string accented;
    // Each of the 300 characters takes two bytes, 600 in all. The expected 520 bytes are 260 whole
    // characters; a limit of 260 bytes would keep only 130 of them.
    for(int i = 0; i < 300; ++i)
        accented += "\xC3\xA9";
    const crashreport::Frame inFolder[] = {{0x10, accented.c_str(), nullptr, 0}};
    input.frames = inFolder;
    EXPECT_NE(formatted(input).find("    0: " + accented.substr(0, 520) + " [0x"), std::string::npos);
}

// The parts a handler writes one by one make the whole report.
TEST(CrashReport, RegistersAndModulesComeBeforeTheBacktrace)
{
    crashreport::Registers registers;
    // Only four registers are set; the others must print as zeros. The all-ones value shows that
    // the full 64 bits are printed.
    registers.rax = 1;
    registers.r15 = 0xFFFFFFFFFFFFFFFF;
    registers.rip = 0x55d0c0001234;
    registers.eflags = 0x10246;
    const crashreport::Module modules[] = {{0x55d0c0000000, "/opt/zx/Zorvanex"},
                                           {0x7f0000000000, "/lib/x86_64-linux-gnu/libc.so.6"}};
    const crashreport::Frame frames[] = {{0x55d0c0001234, "/opt/zx/Zorvanex", "main", 4}};
    crashreport::Input input;
    input.exceptionCode = 0xC0000005;
    input.exceptionAddress = 0x55d0c0001234;
    input.registers = &registers;
    input.modules = modules;
    input.frames = frames;
    const std::string report = formatted(input);
    // Compares everything from the exception address to the end, so an extra section or a changed
    // order fails too, not just a missing line.
    EXPECT_EQ(report.substr(report.find("exception address:")),
              "exception address: 0x55d0c0001234\n"
              "  registers:\n"
              "    rax 0x0000000000000001  rbx 0x0000000000000000  rcx 0x0000000000000000  rdx 0x0000000000000000\n"
              "    rsi 0x0000000000000000  rdi 0x0000000000000000  rbp 0x0000000000000000  rsp 0x0000000000000000\n"
              "    r8 0x0000000000000000  r9 0x0000000000000000  r10 0x0000000000000000  r11 0x0000000000000000\n"
              "    r12 0x0000000000000000  r13 0x0000000000000000  r14 0x0000000000000000  r15 0xFFFFFFFFFFFFFFFF\n"
              "    rip 0x000055D0C0001234  eflags 0x0000000000010246\n"
              "  modules:\n"
              "    0x000055D0C0000000 /opt/zx/Zorvanex\n"
              "    0x00007F0000000000 /lib/x86_64-linux-gnu/libc.so.6\n"
              "  backtrace:\n"
              "    0: /opt/zx/Zorvanex(main+0x4) [0x000055D0C0001234]\n"
              "\n");

    char parts[4096];
    size_t length = 0;
    // Each part starts where the last one ended, over its terminator, and gets only the room that
    // is left. The order of the list is the order in the report; the registers belong to the head.
    for(auto part : {crashreport::formatHead, crashreport::formatModules, crashreport::formatBacktrace})
        length += part(input, parts + length, sizeof(parts) - length);
    EXPECT_EQ(std::string(parts, length), report);
}

// A handler has each part on disk before it gathers what the next one needs of the crashed
// process; a part that is not written whole does not stop the later ones.
TEST(CrashReport, PartsAreHandedOnBeforeTheNextIsGathered)
{
    const crashreport::Registers registers;
    const crashreport::Module modules[] = {{0x1000, "/a/module"}};
    const crashreport::Frame frames[] = {{0x1234, "/a/module", "symbol", 4}};
    crashreport::Input input;
    input.registers = &registers;
    // The finished report for comparison. The input passed to writeInParts stays without modules
    // and frames, so those can reach the text only through the two callbacks.
    crashreport::Input whole = input;
    whole.modules = modules;
    whole.frames = frames;

    // The second round has the writer refuse the modules part; order and text must be the same in
    // both rounds, and only the saved flag may differ.
    for(const bool failModules : {false, true}) {
        std::vector<std::string> steps;
        std::string written;
        char report[4096];
        bool saved = false;
        const size_t length = crashreport::writeInParts(
            input, report, sizeof(report),
            [&](const char* part, size_t partLength) {
                const std::string text(part, partLength);
                // The first line is enough to tell which part was handed over. The callbacks below
                // add to the same list, so it shows how writing and gathering alternate.
                steps.push_back(text.substr(0, text.find('\n', 3)));
                written += text;
                // The text was added to written before this answer, so a refused part still counts
                // as handed over and the comparison with the whole report holds in both rounds.
                return !(failModules && text.rfind("  modules:", 0) == 0);
            },
            [&] {
                steps.push_back("modules()");
                return std::span<const crashreport::Module>(modules);
            },
            [&] {
                steps.push_back("frames()");
                return std::span<const crashreport::Frame>(frames);
            },
            saved);
        // The modules are asked for only after the head was handed over, and the frames only after
        // the modules part. If gathering the frames failed in a real crash, the earlier parts
        // would already be out.
        EXPECT_EQ(steps, (std::vector<std::string>{"== application crashed", "modules()", "  modules:", "frames()",
                                                   "  backtrace:"}));
        EXPECT_EQ(std::string(report, length), formatted(whole));
        EXPECT_EQ(written, formatted(whole));
        // One refused part is enough to clear the flag, although the backtrace after it was
        // accepted.
        EXPECT_EQ(saved, !failModules);
    }
}

TEST(CrashReport, ReportIsCutToTheBuffer)
{
    // A hundred frame lines of about 50 characters make some 5000, well above the largest capacity
    // below, so each of those buffers does cut the report.
    std::vector<crashreport::Frame> frames(100, crashreport::Frame{0x1234, "/a/module", "symbol", 4});
    const crashreport::Registers registers;
    const crashreport::Module modules[] = {{0x1000, "/a/module"}};
    crashreport::Input input;
    input.registers = &registers;
    input.modules = modules;
    input.frames = frames;
    const std::string whole = formatted(input);
    // A capacity of 1 has room for the terminator alone and gives an empty text; 40 gives 39
    // characters.
    for(size_t capacity : {1u, 2u, 40u, 1000u, 1400u}) {
        const std::string cut = formatted(input, capacity);
        // The cut text must fill the buffer exactly and be a plain prefix of the whole: no line is
        // dropped for not fitting, and no mark is put at the cut.
        EXPECT_EQ(cut.size(), capacity - 1);
        EXPECT_EQ(whole.compare(0, cut.size(), cut), 0) << capacity;
    }
}

TEST(CrashReport, DateMatchesTheCLibrary)
{
    // The times sit at calendar edges, so that the offsets move them across. 1609459199 is the
    // last second of 2020: an offset of 3600 gives Jan 01 2021 00:59:59. Time 0 with -18000 falls
    // before 1970.
    const int64 times[] = {0, 951782400 /* 2000-02-29 */, 1609459199, 1781519400, 4102444800 /* 2100-01-01 */};
    // Seconds to add to UTC: none, one hour ahead, five hours behind, and five and a half ahead,
    // which shifts the minutes too.
    const int64 offsets[] = {0, 3600, -18000, 19800};
    for(int64 t : times) {
        for(int64 offset : offsets) {
            // The offset is added here because civilTime knows no zones, while formatDate gets
            // time and offset separately and has to add them itself.
            const tm parts = civilTime(t + offset);
            char expected[64];
            strftime(expected, sizeof(expected), "%b %d %Y %H:%M:%S", &parts);
            char actual[64];
            crashreport::formatDate(t, offset, actual, sizeof(actual));
            EXPECT_STREQ(actual, expected) << t << " " << offset;
        }
    }
}
