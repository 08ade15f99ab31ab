// Fatal signals as the exception codes the crash report names.
#include <framework/platform/posix/signalexception.h>

#include <csignal>

namespace crashreport {

namespace {

// Maps a signal number and its si_code to a Windows-style exception code, keeping no state.
// exceptionCode first sets aside signals that no fault raised, then chooses by signal; SIGSEGV and
// SIGFPE go on to helpers of their own. A signal without a mapping comes back as its plain number.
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

bool nearStackPointer(uintptr_t address, uintptr_t stackPointer)
{
    // The smaller value is taken from the larger because the type is unsigned: the other order
    // would wrap to a huge distance. With the stack pointer at 0x20000, addresses from 0x10000 to
    // 0x30000 count as near.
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
    // An unlisted code gives the signal number, as exceptionCode does for signals it does not map.
    default: return SIGFPE;
    }
}

} // namespace

uint32 exceptionCode(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer)
{
    // Kernel faults have positive codes; kill() gives 0 and tgkill() a negative one. This must
    // precede the switch, since a sent signal has no fault address: a SIGSEGV from kill() gives
    // 11, not an access violation.
    if(signalCode <= 0)
        return static_cast<uint32>(signal);
    switch(signal) {
    case SIGSEGV: return segvCode(faultAddress, stackPointer);
    case SIGBUS: return signalCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kPrivilegedInstruction : kIllegalInstruction;
    case SIGFPE: return fpeCode(signalCode);
    // An x86 int3 arrives on Linux with SI_KERNEL, not TRAP_BRKPT, so every code but TRAP_TRACE
    // counts as a breakpoint.
    case SIGTRAP: return signalCode == TRAP_TRACE ? kSingleStep : kBreakpoint;
    default: return static_cast<uint32>(signal);
    }
}

} // namespace crashreport
