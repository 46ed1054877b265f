// stateLock: one byte shared by the audio thread and the thread that saves
// and loads the state. Taken by an exchange with 1 that returns 0, released
// by an exchange with 0; both sequentially consistent.
#pragma once

#include <cstdint>

// One attempt and no waiting: the audio thread's way in.
bool stateLockTry(uint8_t& lock);
// Spins until held, yielding the processor between attempts.
void stateLockTake(uint8_t& lock);
void stateLockRelease(uint8_t& lock);

// Gives up the rest of the calling thread's time slice.
void stateLockYield();
