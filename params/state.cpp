#include "params/state.h"

#include <bit>
#include <cmath>
#include <cstdlib>

using namespace vst3;

int stateRead(IBStream* stream, void** buffer, int64_t* length, int64_t maxLength) {
  int64 size = 0;
  if (stream->vtbl->seek(stream, 0, kIBSeekEnd, nullptr) != kResultOk) return -1;
  if (stream->vtbl->tell(stream, &size) != kResultOk) return -1;
  if (stream->vtbl->seek(stream, 0, kIBSeekSet, nullptr) != kResultOk) return -1;
  if (size <= 0) {
    *buffer = nullptr;
    *length = size;
    return 0;
  }
  if (size > maxLength || static_cast<uint64_t>(size) > SIZE_MAX) return -1;
  // Zeroed: a stream that reports more bytes than it delivered leaves no unset
  // memory for the readers to test and store.
  auto* bytes = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(size), 1));
  if (!bytes) return -1;
  int64 offset = 0;
  while (offset < size) {
    const int64 missing = size - offset;
    const int32 request = missing > 2147483647 ? 2147483647 : static_cast<int32>(missing);
    int32 got = 0;
    // Only the count matters: a stream that delivers less than asked is broken.
    stream->vtbl->read(stream, bytes + offset, request, &got);
    if (got != request) {
      std::free(bytes);
      return -1;
    }
    offset += got;
  }
  *buffer = bytes;
  *length = size;
  return 0;
}

int stateReadHead(IBStream* stream, unsigned char head[kStateSize], int64_t* length) {
  int64 size = 0;
  if (stream->vtbl->seek(stream, 0, kIBSeekEnd, nullptr) != kResultOk) return -1;
  if (stream->vtbl->tell(stream, &size) != kResultOk) return -1;
  if (stream->vtbl->seek(stream, 0, kIBSeekSet, nullptr) != kResultOk) return -1;
  if (size >= kStateLengthLimit) return -1;
  // Zeroed, as stateRead's buffer: a stream that reports more than it
  // delivered leaves no unset bytes behind.
  unsigned char window[kStateWindow] = {};
  for (int k = 0; k < kStateSize; ++k) head[k] = 0;
  for (int64 offset = 0; offset < size;) {
    const int32 request = size - offset > kStateWindow ? kStateWindow : static_cast<int32>(size - offset);
    int32 got = 0;
    // Only the count matters: a stream that delivers less than asked is broken.
    stream->vtbl->read(stream, window, request, &got);
    if (got != request) return -1;
    if (offset == 0)
      for (int k = 0; k < kStateSize && k < request; ++k) head[k] = window[k];
    offset += got;
  }
  *length = size;
  return 0;
}

void stateEncode(const float values[kParameterCount], unsigned char bytes[kStateSize]) {
  for (int k = 0; k < kParameterCount; ++k) {
    const uint32_t bits = std::bit_cast<uint32_t>(values[stateSlotPosition(k)]);
    for (int b = 0; b < 4; ++b) bytes[4 * k + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
}

void stateDecode(const unsigned char bytes[kStateSize], float values[kParameterCount]) {
  for (int k = 0; k < kParameterCount; ++k) {
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(bytes[4 * k + b]) << (8 * b);
    values[stateSlotPosition(k)] = std::bit_cast<float>(bits);
  }
}

bool stateHasNaN(const float values[kParameterCount]) {
  for (int k = 0; k < kParameterCount; ++k)
    if (std::isnan(values[k])) return true;
  return false;
}
