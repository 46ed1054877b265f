#include "processor/lock.h"

void stateLockTake(uint8_t& lock) {
  // The holder is either another state operation or one processParams call,
  // both short, so a yield between attempts is all the waiting needed.
  while (!stateLockTry(lock)) stateLockYield();
}
