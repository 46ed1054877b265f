/*
 * Replaces the C allocation functions for the whole program, counting calls and failing some on
 * demand before forwarding to glibc. Each entry point first calls note, then the allocating ones
 * ask fails whether to return nothing. Both keep their state per thread, so a test sees and
 * disturbs only its own thread's calls.
 */
#include "tests/allocation/counting_allocator.h"

#include <cerrno>
#include <cstddef>

// glibc's own entry points, which the replacements forward to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

// Constant-initialized: reading them allocates nothing.
thread_local bool tracking = false;
thread_local long counted = 0;
thread_local int failing = 0;

void note() {
  if (tracking) counted++;
}

// Takes one failure off the budget per call, whether or not tracking is on: after
// allocationsFailNext(1) the next allocation fails and the one after goes through.
bool fails() {
  if (failing <= 0) return false;
  failing--;
  return true;
}

}  // namespace

void allocationsTrack(bool on) {
  // Stopping resets the count too, so it must be read first.
  counted = 0;
  tracking = on;
}
long allocationsCounted() { return counted; }
void allocationsFailNext(int n) { failing = n; }

extern "C" {

void* malloc(size_t size) {
  note();
  return fails() ? nullptr : __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  note();
  return fails() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  note();
  return fails() ? nullptr : __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
  note();
  return fails() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  note();
  return fails() ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  note();
  if (fails()) return ENOMEM;
  void* block = __libc_memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = block;
  return 0;
}

void free(void* block) {
  note();
  __libc_free(block);
}

}  // extern "C"
