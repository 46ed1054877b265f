// An in-memory IBStream for tests, with faults that hosts have been seen to
// produce: short reads, failing seek or tell, writes that accept only part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "vst3/interfaces.h"

struct MemoryStream {
  vst3::IBStream face;  // must stay first: the stream is used through it
  std::vector<unsigned char> data;
  int64_t position = 0;
  uint32_t refCount = 1;

  // Faults.
  bool failSeek = false;  // every seek fails
  int failSeekMode = -1;  // seeks with this mode fail
  bool failTell = false;
  int32_t readLimit = -1;                      // bytes one read delivers at most
  int64_t writeLimit = -1;                     // bytes the stream accepts in all
  int64_t tellOverride = -1;                   // what tell reports instead of the position
  bool tellOverrideAny = false;                // tellOverride applies even when negative
  vst3::tresult readResult = vst3::kResultOk;  // result of read whatever it delivered
  int failSeekAt = -1;                         // the seek call with this number (from 0) fails
  std::vector<int32_t> readPlan;               // bytes the n-th read delivers at most (-1: no cap)
  int32_t readOverreport = 0;                  // added to the count a read reports, not delivered

  // Call counts, for checks that a refusal happened before any I/O.
  int reads = 0, writes = 0, seeks = 0, tells = 0;

  MemoryStream();
  explicit MemoryStream(std::vector<unsigned char> bytes);
  vst3::IBStream* stream() { return &face; }
};

// Floats as little-endian binary32 bytes, the way a state holds them, and back.
std::vector<unsigned char> floatBytes(std::initializer_list<float> values);
std::vector<unsigned char> floatBytes(const float* values, size_t count);
void floatsFromBytes(const unsigned char* bytes, float* values, size_t count);
