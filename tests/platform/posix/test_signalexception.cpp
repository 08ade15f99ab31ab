/*
 * Feeds a table of signal numbers, signal codes and fault addresses to the mapping that turns a
 * POSIX signal into a Windows-style exception code, with one stack pointer shared by all rows.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <framework/platform/posix/signalexception.h>

TEST(CrashReport, SignalsMapToExceptionCodes)
{
    const uintptr_t sp = 0x7ffc00100000;
    struct Case
    {
        int signal;
        int code;
        uintptr_t address;
        uint32 expected;
    };
    // For SIGSEGV the distance to the stack pointer decides, not the signal code: SEGV_MAPERR at
    // 0x10 is an access violation, while the same code at sp - 8 is a stack overflow.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0x10, 0xC0000005},
        {SIGSEGV, SEGV_ACCERR, 0x555500001000, 0xC0000005},
        {SIGSEGV, SEGV_MAPERR, sp - 8, 0xC00000FD},
        {SIGSEGV, SEGV_ACCERR, sp - 4096, 0xC00000FD},
        {SIGFPE, FPE_INTDIV, 0, 0xC0000094},
        {SIGFPE, FPE_INTOVF, 0, 0xC0000095},
        {SIGFPE, FPE_FLTDIV, 0, 0xC000008E},
        {SIGFPE, FPE_FLTOVF, 0, 0xC0000091},
        {SIGFPE, FPE_FLTUND, 0, 0xC0000093},
        {SIGFPE, FPE_FLTRES, 0, 0xC000008F},
        {SIGFPE, FPE_FLTINV, 0, 0xC0000090},
        {SIGFPE, FPE_FLTSUB, 0, 0xC000008C},
        {SIGILL, ILL_ILLOPC, 0, 0xC000001D},
        {SIGILL, ILL_PRVOPC, 0, 0xC0000096},
        {SIGBUS, BUS_ADRALN, 0, 0x80000002},
        {SIGBUS, BUS_ADRERR, 0, 0xC0000006},
        {SIGTRAP, TRAP_BRKPT, 0, 0x80000003},
        {SIGTRAP, SI_KERNEL, 0, 0x80000003},
        {SIGTRAP, TRAP_TRACE, 0, 0x80000004},
        // Sent by another process: no exception of its own.
        {SIGSEGV, SI_USER, 0, SIGSEGV},
        {SIGFPE, SI_TKILL, 0, SIGFPE},
    };
    for(const Case& c : cases)
        EXPECT_EQ(crashreport::exceptionCode(c.signal, c.code, c.address, sp), c.expected)
            << "signal " << c.signal << " code " << c.code;
}
