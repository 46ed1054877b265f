// stateLock: one byte shared by the audio thread and the thread that saves
// and loads the state. Taken by an exchange with 1 that returns 0, released
// by an exchange with 0; both sequentially consistent.
#pragma once

#include <atomic>
#include <cstdint>

// One attempt and no waiting: the audio thread's way in. Inline, as the
// audio thread makes four of these exchanges in every process call.
inline bool stateLockTry(uint8_t& lock) {
  return std::atomic_ref<uint8_t>(lock).exchange(1, std::memory_order_seq_cst) == 0;
}
inline void stateLockRelease(uint8_t& lock) { std::atomic_ref<uint8_t>(lock).exchange(0, std::memory_order_seq_cst); }
// Spins until held, yielding the processor between attempts.
void stateLockTake(uint8_t& lock);

// Gives up the rest of the calling thread's time slice.
void stateLockYield();
