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
    std::span<const Frame> frames;
};

// The name of an exception code; "Unknown exception" for codes without one.
const char* exceptionName(uint32 code);

// Writes the report into out (at most capacity bytes with the terminating zero, cut short when
// it does not fit) and returns its length.
size_t format(const Input& input, char* out, size_t capacity);

// The local date and time as "%b %d %Y %H:%M:%S", from Unix time and the distance of the local
// time zone from UTC, without the C library's time-zone lock. Returns the length written.
size_t formatDate(int64 unixSeconds, int64 utcOffsetSeconds, char* out, size_t capacity);

} // namespace crashreport
