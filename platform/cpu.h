// The processor's interrupt flag and the real-mode interrupt vector table.
#pragma once
#include "platform/far_memory.h"

namespace platform {

// Clears / sets the interrupt flag (CLI / STI).
void DisableInterrupts();
void EnableInterrupts();

// An interrupt service routine: entered with interrupts disabled; returning
// from it is the IRET.
typedef void (*InterruptHandler)();

// The far code address at which the machine enters a handler of ours; this is
// what goes into the vector table.
FarPtr HandlerAddress(InterruptHandler handler);

// Entry n of the vector table at 0000:0000 (offset word, then segment word).
FarPtr GetInterruptVector(uint8_t number);
void SetInterruptVector(uint8_t number, FarPtr handler);

// Transfers control to the handler at a far address as if the interrupt had
// entered it directly; returns when that handler returns from the interrupt.
// A handler calls it as its last action.
void ChainInterrupt(FarPtr handler);

// Reads and writes of values that the foreground and an interrupt handler
// share. On a single processor they are plain single accesses; they are
// marked so that no compiler or host thread splits or reorders them.
inline uint8_t LoadShared8(const uint8_t* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }
inline uint16_t LoadShared16(const uint16_t* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }
inline void StoreShared8(uint8_t* p, uint8_t v) { __atomic_store_n(p, v, __ATOMIC_RELAXED); }
inline void StoreShared16(uint16_t* p, uint16_t v) { __atomic_store_n(p, v, __ATOMIC_RELAXED); }

}  // namespace platform
