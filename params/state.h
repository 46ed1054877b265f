// The saved state: the six plain values as little-endian binary32, 24 bytes,
// in parameter order, with nothing before or after.
#pragma once

#include <cstdint>

#include "params/parameters.h"
#include "vst3/interfaces.h"

inline constexpr int kStateSize = 24;

// The parameter each slot of the state carries, in the order saved projects
// and presets hold them.
inline constexpr vst3::ParamID stateSlotParameters[kParameterCount] = {
    kParamCutoff, kParamQ, kParamInputCoeff, kParamLowpassCoeff, kParamBandpassCoeff, kParamHighpassCoeff};

// The parameter position (in parameterInData, paramValues, plainValues) whose
// value slot `slot` carries: the entry of parameterInfoToDataIndex at the
// engine input of the slot's record. Saving, loading and the controller all
// place values through it.
constexpr int stateSlotPosition(int slot) {
  return static_cast<int>(parameterInfoToDataIndex[parameterInData[slot].index]);
}

// The tables must keep what stored states expect: one binary32 per parameter,
// and slot k leading to position k, where the parameter of slot k stands.
constexpr bool stateSlotsMatchTables() {
  for (int k = 0; k < kParameterCount; ++k) {
    if (stateSlotPosition(k) != k || parameterInfoToDataIndex[k] != static_cast<uint64_t>(k)) return false;
    if (parameterInfo[k].id != stateSlotParameters[k]) return false;
  }
  return true;
}
static_assert(kStateSize == 4 * kParameterCount);
static_assert(stateSlotsMatchTables(), "the parameter tables no longer match the saved state's slot order");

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

// Between values by parameter position and the state's bytes, slot by slot
// through stateSlotPosition.
void stateEncode(const float values[kParameterCount], unsigned char bytes[kStateSize]);
void stateDecode(const unsigned char bytes[kStateSize], float values[kParameterCount]);
bool stateHasNaN(const float values[kParameterCount]);
