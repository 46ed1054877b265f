/*
 * Checks the byte format of six float values and the reader that pulls such bytes out of a stream.
 * The format test encodes, compares raw bytes and decodes again. The reader tests drive stateRead
 * over a MemoryStream, whose fields arrange the position, the claimed length and the faults, and
 * whose read counter shows whether the data was touched. A buffer from a successful read is
 * released with free by the test that received it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <bit>
#include <limits>

#include "params/state.h"
#include "tools/hostkit/memory_stream.h"

namespace {

TEST(StateFormat, DefaultBytes) {
  const float defaults[6] = {1000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f};
  unsigned char bytes[kStateSize];
  stateEncode(defaults, bytes);
  // Each float is stored low byte first: 1000.0f has the bits 0x447A0000 and appears as 00 00 7A
  // 44.
  const unsigned char expected[kStateSize] = {0x00, 0x00, 0x7A, 0x44, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F,
                                              0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
  EXPECT_EQ(0, std::memcmp(bytes, expected, kStateSize));
  float back[6];
  stateDecode(bytes, back);
  // Compares bit patterns, since == on floats would let a negative zero pass for a positive one.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(std::bit_cast<uint32_t>(back[k]), std::bit_cast<uint32_t>(defaults[k]));
  EXPECT_FALSE(stateHasNaN(back));
  back[4] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(stateHasNaN(back));
  // Infinity has to stay acceptable to the check, which looks for NaN alone.
  back[4] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(stateHasNaN(back));
}

struct ReadResult {
  int result;
  void* buffer;
  int64_t length;
};

ReadResult readAll(MemoryStream& s) {
  // Every field starts at a value the tests do not expect, so an output that stateRead leaves
  // unwritten makes an expectation fail.
  ReadResult r{99, reinterpret_cast<void*>(1), -99};
  r.result = stateRead(s.stream(), &r.buffer, &r.length);
  return r;
}

TEST(StateRead, ReadsWholeStreamFromFirstByte) {
  MemoryStream s(floatBytes({1, 2, 3, 4, 5, 6, 7}));
  s.position = 28;                    // just written, still at the end
  s.readResult = vst3::kResultFalse;  // only the delivered count matters
  ReadResult r = readAll(s);
  // These two assertions stop the test before memcmp could read 28 bytes from a missing or shorter
  // buffer.
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.length, 28);
  EXPECT_EQ(0, std::memcmp(r.buffer, s.data.data(), 28));
  EXPECT_EQ(s.reads, 1);
  std::free(r.buffer);
}

TEST(StateRead, EmptyOrNegativeLengthGivesNoBuffer) {
  MemoryStream empty;
  ReadResult r = readAll(empty);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.buffer, nullptr);
  EXPECT_EQ(r.length, 0);
  EXPECT_EQ(empty.reads, 0);

  MemoryStream negative(floatBytes({1}));
  negative.tellOverride = 0;
  r = readAll(negative);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.buffer, nullptr);
}

TEST(StateRead, StreamFaultsFail) {
  struct Case {
    const char* name;
    void (*arrange)(MemoryStream&);
  };
  const Case cases[] = {
      {"seek to end fails", [](MemoryStream& s) { s.failSeekMode = vst3::kIBSeekEnd; }},
      {"seek to start fails", [](MemoryStream& s) { s.failSeekMode = vst3::kIBSeekSet; }},
      {"tell fails", [](MemoryStream& s) { s.failTell = true; }},
      {"short read", [](MemoryStream& s) { s.readLimit = 23; }},
      {"stream shorter than it claims", [](MemoryStream& s) { s.tellOverride = 30; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Six floats make 24 bytes, so a read limit of 23 falls one byte short and a claimed length of
    // 30 promises six bytes too many.
    MemoryStream s(floatBytes({1, 2, 3, 4, 5, 6}));
    c.arrange(s);
    void* buffer = nullptr;
    int64_t length = 0;
    EXPECT_EQ(stateRead(s.stream(), &buffer, &length), -1);
  }
}

TEST(StateRead, LongerThanTheReaderTakesFailsBeforeReading) {
  MemoryStream s(floatBytes({1, 2, 3, 4, 5, 6, 7}));
  void* buffer = nullptr;
  int64_t length = 0;
  // The last argument caps the accepted length; seven floats are 28 bytes, which is over it.
  EXPECT_EQ(stateRead(s.stream(), &buffer, &length, kStateSize), -1);
  EXPECT_EQ(s.reads, 0);
  s.tellOverride = int64_t{1} << 62;  // a stream claiming more than memory holds
  EXPECT_EQ(stateRead(s.stream(), &buffer, &length, kStateSize), -1);
  EXPECT_EQ(s.reads, 0);
}

}  // namespace
