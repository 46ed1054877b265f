// x86-64: MXCSR bit 15 (flush-to-zero) and bit 6 (denormals-are-zero), set and
// cleared together. The exception flags share the register, which is why the
// leave step reads it again rather than writing back the kept value.
#pragma once

#include <xmmintrin.h>

using flushModeKept = unsigned;

inline constexpr flushModeKept kFlushModeBits = 0x8000u | 0x40u;

inline flushModeKept flushRegisterRead() { return _mm_getcsr(); }
inline void flushRegisterWrite(flushModeKept value) { _mm_setcsr(value); }
