#include "processor/lock.h"

#include <atomic>

bool stateLockTry(uint8_t& lock) { return std::atomic_ref<uint8_t>(lock).exchange(1, std::memory_order_seq_cst) == 0; }

void stateLockTake(uint8_t& lock) {
  // The holder is either another state operation or one processParams call,
  // both short, so a yield between attempts is all the waiting needed.
  while (!stateLockTry(lock)) stateLockYield();
}

void stateLockRelease(uint8_t& lock) { std::atomic_ref<uint8_t>(lock).exchange(0, std::memory_order_seq_cst); }
