// x86-64: MXCSR bit 15 (flush-to-zero) and bit 6 (denormals-are-zero); the
// exception flags share the register, so the leave step reads it again.
#pragma once

#include <xmmintrin.h>

using flushModeKept = unsigned;

inline constexpr unsigned kFlushModeBits = 0x8000u | 0x40u;

// Both bits with one write, ending as two read-modify-writes in a row would:
// each write that changes the mode costs several nanoseconds.
inline flushModeKept flushModeEnter() {
  const unsigned kept = _mm_getcsr();
  if ((kept & kFlushModeBits) != kFlushModeBits) _mm_setcsr(kept | kFlushModeBits);
  return kept;
}

inline void flushModeLeave(flushModeKept kept) {
  const unsigned now = _mm_getcsr();
  const unsigned restored = (now & ~kFlushModeBits) | (kept & kFlushModeBits);
  if (restored != now) _mm_setcsr(restored);
}
