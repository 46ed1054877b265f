/*
 * Backs a stream interface with a byte vector, and lets its user force short reads, short writes
 * and failures through fields of the struct. Reads, writes, seeks and tells count themselves
 * before applying those settings. Reading and writing share one position, so bytes just written
 * can be read back only after it is moved back. The float helpers fix the byte order as
 * little-endian, whatever the machine uses.
 */
#include "tools/hostkit/memory_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "vst3/uid.h"

using namespace vst3;

namespace {

MemoryStream* self(IBStream* s) { return reinterpret_cast<MemoryStream*>(s); }

tresult streamQueryInterface(IBStream* s, const char* iid, void** obj) {
  if (uidEquals(iid, iidFUnknown) || uidEquals(iid, iidIBStream)) {
    self(s)->refCount++;
    *obj = s;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}
uint32 streamAddRef(IBStream* s) { return ++self(s)->refCount; }
// Only counts: reaching zero deletes nothing, so the owner must keep the stream alive.
uint32 streamRelease(IBStream* s) { return --self(s)->refCount; }

tresult streamRead(IBStream* s, void* buffer, int32 numBytes, int32* numBytesRead) {
  MemoryStream* m = self(s);
  const size_t call = static_cast<size_t>(m->reads++);
  // A seek may leave the position past the end; the clamp turns that into an empty read.
  int64_t available = std::max<int64_t>(0, static_cast<int64_t>(m->data.size()) - m->position);
  int64_t count = std::min<int64_t>(std::max(numBytes, 0), available);
  // Each limit can only shrink the count: 24 bytes asked with 20 left, a readLimit of 8 and a plan
  // entry of 3 for this call copy 3. Negative settings impose no limit.
  if (m->readLimit >= 0) count = std::min<int64_t>(count, m->readLimit);
  if (call < m->readPlan.size() && m->readPlan[call] >= 0) count = std::min<int64_t>(count, m->readPlan[call]);
  if (count > 0) std::memcpy(buffer, m->data.data() + m->position, static_cast<size_t>(count));
  m->position += count;
  if (numBytesRead) *numBytesRead = static_cast<int32>(count + m->readOverreport);
  return m->readResult;
}

tresult streamWrite(IBStream* s, void* buffer, int32 numBytes, int32* numBytesWritten) {
  MemoryStream* m = self(s);
  m->writes++;
  int64_t count = std::max(numBytes, 0);
  // Caps the stream's length, not the single call: with writeLimit 10 and position 8, a write of 4
  // stores 2. Beyond the limit the difference is negative, which the next line turns into 0.
  if (m->writeLimit >= 0) count = std::min<int64_t>(count, m->writeLimit - m->position);
  count = std::max<int64_t>(count, 0);
  // Growing after a seek past the end fills the gap with zeros.
  if (m->position + count > static_cast<int64_t>(m->data.size())) m->data.resize(m->position + count);
  if (count > 0) std::memcpy(m->data.data() + m->position, buffer, static_cast<size_t>(count));
  m->position += count;
  if (numBytesWritten) *numBytesWritten = static_cast<int32>(count);
  return kResultOk;
}

tresult streamSeek(IBStream* s, int64 pos, int32 mode, int64* result) {
  MemoryStream* m = self(s);
  const int call = m->seeks++;
  if (m->failSeek || mode == m->failSeekMode || call == m->failSeekAt) return kResultFalse;
  int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? m->position : static_cast<int64_t>(m->data.size());
  if (mode < 0 || mode > 2 || base + pos < 0) return kInvalidArgument;
  m->position = base + pos;
  if (result) *result = m->position;
  return kResultOk;
}

tresult streamTell(IBStream* s, int64* pos) {
  MemoryStream* m = self(s);
  m->tells++;
  if (m->failTell) return kResultFalse;
  *pos = m->tellOverride >= 0 || m->tellOverrideAny ? m->tellOverride : m->position;
  return kResultOk;
}

const IBStreamVtbl memoryStreamVtbl = {
    .unknown = {streamQueryInterface, streamAddRef, streamRelease},
    .read = streamRead,
    .write = streamWrite,
    .seek = streamSeek,
    .tell = streamTell,
};

}  // namespace

MemoryStream::MemoryStream() : face{&memoryStreamVtbl} {}
MemoryStream::MemoryStream(std::vector<unsigned char> bytes) : face{&memoryStreamVtbl}, data(std::move(bytes)) {}

std::vector<unsigned char> floatBytes(const float* values, size_t count) {
  std::vector<unsigned char> bytes;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t bits = std::bit_cast<uint32_t>(values[k]);
    // Lowest byte first: 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F.
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(bits >> (8 * b)));
  }
  return bytes;
}

std::vector<unsigned char> floatBytes(std::initializer_list<float> values) {
  return floatBytes(values.begin(), values.size());
}

void floatsFromBytes(const unsigned char* bytes, float* values, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(bytes[4 * k + b]) << (8 * b);
    values[k] = std::bit_cast<float>(bits);
  }
}
