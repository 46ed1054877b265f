// The thread's floating-point modes and exception flags as one word, for tests
// that set them before a call and look at them inside and after it. The one
// place where tests name an architecture.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>

// MXCSR: the modes and the flags share the register.
inline uint32_t fpRegisterRead() { return _mm_getcsr(); }
inline void fpRegisterWrite(uint32_t word) { _mm_setcsr(word); }

inline constexpr uint32_t kFpFlushModes = 0x8040;  // flush-to-zero, denormals-are-zero
inline constexpr uint32_t kFpFlags = 0x3F;         // the six exception flags
inline constexpr uint32_t kFpDivideByZero = 0x4;
inline constexpr uint32_t kFpRoundingField = 0x6000;   // all ones: toward zero
inline constexpr uint32_t kFpFlushModeParts[] = {0x8000, 0x40};  // each settable on its own

// Words a host may run with.
inline constexpr uint32_t kFpModeCases[] = {
    0x1F80,  // the usual default
    0x9F80,  // flush-to-zero only
    0x1FC0,  // denormals-are-zero only
    0x9FC0,  // both
    0x7F81,  // rounding toward zero, invalid-operation flag already raised
};

#elif defined(__aarch64__)

// FPCR (modes) and FPSR (flags), whose defined bits do not overlap, joined into
// one word as AArch32's FPSCR joins them.
inline constexpr uint32_t kFpFlags = 0xF800009F;  // NZCV, QC, IDC, IXC, UFC, OFC, DZC, IOC

inline uint32_t fpRegisterRead() {
  uint64_t control, status;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(control) : : "memory");
  __asm__ __volatile__("mrs %0, fpsr" : "=r"(status) : : "memory");
  return static_cast<uint32_t>(control & ~uint64_t{kFpFlags}) | static_cast<uint32_t>(status & kFpFlags);
}
inline void fpRegisterWrite(uint32_t word) {
  const uint64_t control = word & ~kFpFlags, status = word & kFpFlags;
  __asm__ __volatile__("msr fpcr, %0" : : "r"(control) : "memory");
  __asm__ __volatile__("msr fpsr, %0" : : "r"(status) : "memory");
}

inline constexpr uint32_t kFpFlushModes = 1u << 24;  // FZ
inline constexpr uint32_t kFpDivideByZero = 1u << 1;  // DZC
inline constexpr uint32_t kFpRoundingField = 3u << 22;  // RMode; all ones: toward zero
inline constexpr uint32_t kFpFlushModeParts[] = {1u << 24};

inline constexpr uint32_t kFpModeCases[] = {
    0x00000000,  // the usual default
    0x01000000,  // flush-to-zero
    0x02000000,  // default NaN
    0x03000000,  // flush-to-zero and default NaN
    0x00C00001,  // rounding toward zero, invalid-operation flag already raised
    0x04400090,  // alternative half precision, rounding toward +infinity, inexact and input-denormal flags raised
};

#else
#error "no floating-point register for this architecture in the tests"
#endif

inline constexpr uint32_t kFpRoundTowardZero = kFpRoundingField;

// Runs f under the flush mode the component's process call sets, the word put back after.
template <class F>
void underFlushMode(F f) {
  const uint32_t saved = fpRegisterRead();
  fpRegisterWrite(saved | kFpFlushModes);
  f();
  fpRegisterWrite(saved);
}
