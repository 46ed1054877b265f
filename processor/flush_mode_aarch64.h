// AArch64: FPCR bit 24 (FZ) flushes denormal results and reads denormal operands
// as zero, x86's two bits in one. The exception flags live in FPSR, which is
// never touched here, so they stay as the call raised them.
#pragma once

#include <cstdint>

using flushModeKept = uint64_t;

inline constexpr uint64_t kFlushModeBits = uint64_t{1} << 24;

// The memory clobber keeps the compiler from moving loads, stores and calls
// (and with them the arithmetic they feed) across the mode change.
inline uint64_t fpcrRead() {
  uint64_t value;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(value) : : "memory");
  return value;
}
inline void fpcrWrite(uint64_t value) { __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory"); }

inline flushModeKept flushModeEnter() {
  const uint64_t kept = fpcrRead();
  if ((kept & kFlushModeBits) != kFlushModeBits) fpcrWrite(kept | kFlushModeBits);
  return kept;
}

inline void flushModeLeave(flushModeKept kept) {
  const uint64_t now = fpcrRead();
  const uint64_t restored = (now & ~kFlushModeBits) | (kept & kFlushModeBits);
  if (restored != now) fpcrWrite(restored);
}
