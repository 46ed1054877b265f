// The process call's floating-point mode: denormal results flushed to zero and
// denormal operands read as zero. Each architecture's file gives the register
// that holds the mode (flushModeKept, flushRegisterRead, flushRegisterWrite)
// and the mode's bits in it (kFlushModeBits); the steps are the same for all.
#pragma once

#if defined(__x86_64__)
#include "dsp/flush_mode_x86_64.h"
#elif defined(__aarch64__)
#include "dsp/flush_mode_aarch64.h"
#else
#error "no flush mode for this architecture: add dsp/flush_mode_<arch>.h"
#endif

// Sets the mode with one register write, and none when the host runs with it
// set: each write that changes the mode costs several nanoseconds. Returns the
// register as it was.
inline flushModeKept flushModeEnter() {
  const flushModeKept kept = flushRegisterRead();
  if ((kept & kFlushModeBits) != kFlushModeBits) flushRegisterWrite(kept | kFlushModeBits);
  return kept;
}

// Puts the mode bits back as kept, with one write and none when they already
// match; every other bit (exception flags raised meanwhile included) keeps
// its current state.
inline void flushModeLeave(flushModeKept kept) {
  const flushModeKept now = flushRegisterRead();
  const flushModeKept restored = (now & ~kFlushModeBits) | (kept & kFlushModeBits);
  if (restored != now) flushRegisterWrite(restored);
}
