// The saved state: the six plain values as little-endian binary32, 24 bytes,
// in parameter order, with nothing before or after.
#pragma once

#include <cstdint>

#include "vst3/interfaces.h"

inline constexpr int kStateSize = 24;

// Reads the whole stream from its first byte into a new buffer. Returns 0 on
// success (buffer owned by the caller, none for an empty stream) or -1 on
// failure (nothing to free). A stream longer than maxLength fails before
// anything is allocated, so a reader that accepts one size only cannot be made
// to allocate what a stream claims to hold.
int stateRead(vst3::IBStream* stream, void** buffer, int64_t* length, int64_t maxLength = INT64_MAX);

// Reads the whole stream from its first byte as stateRead does (every read
// must deliver what it is asked for), but keeps only its first kStateSize
// bytes in `head` (zeros past the end of a shorter stream). Nothing is
// allocated, whatever length the stream claims: it is read through a window of
// kStateWindow bytes on the stack, one read for a stream that fits, and a
// stream claiming kStateLengthLimit bytes or more, which no allocation could
// ever hold, fails before anything is read. Returns 0 and the length that tell
// reported, or -1 on failure.
inline constexpr int kStateWindow = 4096;
inline constexpr int64_t kStateLengthLimit = int64_t{1} << 48;
int stateReadHead(vst3::IBStream* stream, unsigned char head[kStateSize], int64_t* length);

void stateEncode(const float values[6], unsigned char bytes[kStateSize]);
void stateDecode(const unsigned char bytes[kStateSize], float values[6]);
bool stateHasNaN(const float values[6]);
