#pragma once

#include <cstdint>

#include <framework/stdext/types.h>

namespace crashreport {

// The exception code of a fatal signal, from its number, its si_code, the faulting address and
// the stack pointer at the fault. Signals that another process sent have no exception code of
// their own: they give the signal number, which names no exception.
uint32 exceptionCode(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer);

} // namespace crashreport
