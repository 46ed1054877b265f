// The allocator of this test program: the C library's, with a count of the
// calls each thread makes while it tracks them, and injectable failures.
#pragma once

// Starts or stops counting the calling thread's allocator calls (malloc,
// calloc, realloc, the aligned forms and free); starting resets the count.
void allocationsTrack(bool on);
long allocationsCounted();
// The calling thread's next n allocations return none.
void allocationsFailNext(int n);
