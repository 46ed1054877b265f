// AArch64: FPCR bit 24 (FZ) flushes denormal results and reads denormal operands
// as zero, x86's two bits in one. The exception flags live in FPSR, which is
// never touched here, so they stay as the call raised them.
#pragma once

#include <cstdint>

using flushModeKept = uint64_t;

inline constexpr flushModeKept kFlushModeBits = uint64_t{1} << 24;

// The memory clobber keeps the compiler from moving loads, stores and calls
// (the engine's work is all in calls) across the mode change.
inline flushModeKept flushRegisterRead() {
  uint64_t value;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(value) : : "memory");
  return value;
}
inline void flushRegisterWrite(flushModeKept value) { __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory"); }
