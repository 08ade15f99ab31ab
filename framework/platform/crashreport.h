#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <framework/stdext/types.h>

// The text of a crash report and the facts that go into it. Everything here works on caller
// storage and allocates nothing, so that a signal handler can use it.
namespace crashreport {

// One stack frame: its program counter, the file of the module that holds it (null when none
// does) and the symbol it lies in (null when unknown) with the distance from its start.
struct Frame
{
    uintptr_t pc = 0;
    const char* module = nullptr;
    const char* symbol = nullptr;
    uintptr_t displacement = 0;
};

// The general registers of the faulting context (x86-64).
struct Registers
{
    uint64 rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0, rbp = 0, rsp = 0;
    uint64 r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64 rip = 0, eflags = 0;
};

// A module loaded in the process: where it starts and its file.
struct Module
{
    uintptr_t base = 0;
    const char* file = "";
};

struct Input
{
    const char* appName = "";
    const char* appVersion = "";
    const char* buildCompiler = "";
    const char* buildDate = "";
    const char* buildType = "";
    const char* buildRevision = "";
    const char* buildCommit = "";
    const char* crashDate = "";
    uint32 exceptionCode = 0;
    uintptr_t exceptionAddress = 0;
    // Without them, the report has no registers and no modules.
    const Registers* registers = nullptr;
    std::span<const Module> modules;
    std::span<const Frame> frames;
};

// The name of an exception code; "Unknown exception" for codes without one.
const char* exceptionName(uint32 code);

// Writes the report into out (at most capacity bytes with the terminating zero, cut short when
// it does not fit) and returns its length.
size_t format(const Input& input, char* out, size_t capacity);

// The report's three parts, in its order and written like format: the head (the build, the
// exception and the registers), the modules, and the backtrace with the empty line that ends
// the report. A handler writes each to disk as soon as it has it: the later parts need more of
// the crashed process.
size_t formatHead(const Input& input, char* out, size_t capacity);
size_t formatModules(const Input& input, char* out, size_t capacity);
size_t formatBacktrace(const Input& input, char* out, size_t capacity);

// Makes the report in out as format does, part by part, and hands each part to
// append(part, length) as soon as it is made. What the later parts need more of the crashed
// process for is gathered only once the parts before them are handed on: input.modules from
// modules() before the modules, input.frames from frames() before the backtrace. Returns the
// report's length; saved tells whether append took every part whole.
template<typename Append, typename Modules, typename Frames>
size_t writeInParts(Input& input, char* out, size_t capacity, Append append, Modules modules, Frames frames,
                    bool& saved)
{
    size_t length = 0;
    saved = true;
    const auto add = [&](size_t (*part)(const Input&, char*, size_t)) {
        const size_t added = part(input, out + length, capacity - length);
        saved = append(out + length, added) && saved;
        length += added;
    };
    add(formatHead);
    input.modules = modules();
    add(formatModules);
    input.frames = frames();
    add(formatBacktrace);
    return length;
}

// The local date and time as "%b %d %Y %H:%M:%S", from Unix time and the distance of the local
// time zone from UTC, without the C library's time-zone lock. Returns the length written.
size_t formatDate(int64 unixSeconds, int64 utcOffsetSeconds, char* out, size_t capacity);

} // namespace crashreport
