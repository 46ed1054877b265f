// stateLock: one byte shared by the audio thread and the thread that saves
// and loads the state. Taken by an exchange with 1 that returns 0, released
// by an exchange with 0; both sequentially consistent.
#pragma once

#include <cstdint>

// The exchanges are the compilers' atomic built-ins, which std::atomic_ref
// is made of: the same instructions, with every GCC and clang (atomic_ref came
// to Apple's libc++ only with LLVM 19).

// One attempt and no waiting: the audio thread's way in. Inline, as the
// audio thread makes four of these exchanges in every process call.
inline bool stateLockTry(uint8_t& lock) { return __atomic_exchange_n(&lock, uint8_t{1}, __ATOMIC_SEQ_CST) == 0; }
inline void stateLockRelease(uint8_t& lock) { __atomic_exchange_n(&lock, uint8_t{0}, __ATOMIC_SEQ_CST); }
// Spins until held, yielding the processor between attempts.
void stateLockTake(uint8_t& lock);

// Gives up the rest of the calling thread's time slice.
void stateLockYield();
