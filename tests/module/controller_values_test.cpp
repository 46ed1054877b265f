// The controller's parameter list, conversions, stored values and how it
// follows the component's saved state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/module/controller_host.h"
#include "tools/hostkit/memory_stream.h"

using namespace vst3;

namespace {

constexpr ParamID cutoff = sheet::idCutoff, q = sheet::idQ, inCoeff = sheet::idInput, lpCoeff = sheet::idLowpass,
                  bpCoeff = sheet::idBandpass, hpCoeff = sheet::idHighpass;
// The order must be that of sheet::params: defaultBits(k) is compared with the value of ids[k],
// and the arrays of six below use the same positions.
constexpr ParamID ids[6] = {cutoff, q, inCoeff, lpCoeff, bpCoeff, hpCoeff};
constexpr ParamID unknownIds[] = {0, 1, 0x70, 0x72, 0x6a566fcc, 0xFFFFFFFF};

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The normalized default of the parameter at position k, as bits.
uint64_t defaultBits(int k) { return bitsOf(sheet::params[k].defaultNormalized); }

// A String128 holding its (ASCII) text with zeros to the end.
void expectField(const char16* field, const char* text) {
  // Each char is widened to one unit, which is right for ASCII only.
  const std::u16string t(text, text + std::strlen(text));
  EXPECT_EQ(std::u16string(field, t.size()), t);
  // Checking every unit to the end finds leftovers of the caller's 0xAB fill that a reader
  // stopping at the first zero would miss.
  for (size_t i = t.size(); i < 128; ++i) ASSERT_EQ(field[i], 0) << i;
}

void expectUntouched(const ParameterInfo& info) {
  // The caller must have filled the struct with 0xAB before the call under test. Looking at raw
  // bytes covers each field and any padding between them.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
  for (size_t i = 0; i < sizeof info; ++i) ASSERT_EQ(bytes[i], 0xAB) << i;
}

using ControllerValues = ControllerFixture;

TEST_F(ControllerValues, ListsTheSixParameters) {
  EXPECT_EQ(ctrl->vtbl->getParameterCount(ctrl), 6);
  for (int32 index = 0; index < 6; ++index) {
    SCOPED_TRACE(index);
    ParameterInfo info;
    // The fill makes sure that the zeros found later were written by the call and did not just
    // happen to be there.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(ctrl->vtbl->getParameterInfo(ctrl, index, &info), kResultOk);
    const sheet::ParamFacts& p = sheet::params[index];
    EXPECT_EQ(info.id, p.id);
    expectField(info.title, p.title);
    expectField(info.shortTitle, p.shortTitle);
    expectField(info.units, p.units);
    // In VST 3 a step count of 0 means a continuous parameter.
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(bitsOf(info.defaultNormalizedValue), defaultBits(index));
    // Unit 0 is the root unit in VST 3, so the parameters are not grouped.
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, kCanAutomate);
    // The defaults the host is told are the values the controller starts with.
    EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, info.id)), defaultBits(index));
  }
  // Six is the first index past the list. The last value is the smallest int32, written as a
  // subtraction because 2147483648 does not fit an int.
  for (int32 index : {-1, 6, 7, 1000, -2147483647 - 1}) {
    SCOPED_TRACE(index);
    ParameterInfo info;
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(ctrl->vtbl->getParameterInfo(ctrl, index, &info), kResultFalse);
    expectUntouched(info);
  }
  // The index is valid here, so the null pointer alone causes the refusal, and its code differs
  // from that of a bad index.
  EXPECT_EQ(ctrl->vtbl->getParameterInfo(ctrl, 0, nullptr), kInvalidArgument);
}

// This test makes its own controller and never initializes it, so the defaults must already be set
// by creation.
TEST(ControllerValuesBeforeInitialize, DefaultsAreThereAtCreation) {
  IEditController* ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  EXPECT_EQ(ctrl->vtbl->getParameterCount(ctrl), 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, ids[k])), defaultBits(k)) << k;
  // The creator's reference is the only one, so a single release must bring the count to zero.
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
}

// normalizedParamToPlain gives `plain` for `normalized`; setParamNormalized then
// answers `result`, and getParamNormalized gives `stored` afterwards.
struct ValueCase {
  // The case holds both the unclamped conversion and the clamped value that is stored, since the
  // two differ outside 0 to 1.
  const char* what;
  ParamID id;
  double normalized;
  double plain;
  tresult result;
  double stored;
};

// Q at 1.5 converts to 0.5 + 9.5 * 1.5 = 14.75 but is stored as 1. Cutoff at 2 converts to about
// 20 * 1000^2 = 20 million and is also stored as 1. The -1 in the NaN rows is a filler that is not
// compared, because a refused value is checked against the one before it.
const ValueCase valueCases[] = {
    {"cutoff 0", cutoff, 0.0, 20.0, kResultOk, 0.0},
    {"cutoff half", cutoff, 0.5, 632.4555320336758, kResultOk, 0.5},
    {"cutoff default", cutoff, 0.5663233347786729, 999.9999999999999, kResultOk, 0.5663233347786729},
    {"cutoff 1", cutoff, 1.0, 19999.999999999996, kResultOk, 1.0},
    {"cutoff 2 clamps", cutoff, 2.0, 19999999.999999993, kResultOk, 1.0},
    {"cutoff -1 clamps", cutoff, -1.0, 0.020000000000000004, kResultOk, 0.0},
    {"q 0", q, 0.0, 0.5, kResultOk, 0.0},
    {"q half", q, 0.5, 5.25, kResultOk, 0.5},
    {"q 1", q, 1.0, 10.0, kResultOk, 1.0},
    {"q 1.5 clamps", q, 1.5, 14.75, kResultOk, 1.0},
    {"q +inf clamps", q, inf, inf, kResultOk, 1.0},
    {"in 0", inCoeff, 0.0, -1.0, kResultOk, 0.0},
    {"in 1", inCoeff, 1.0, 1.0, kResultOk, 1.0},
    {"lp quarter", lpCoeff, 0.25, -0.5, kResultOk, 0.25},
    {"bp -0.5 clamps", bpCoeff, -0.5, -2.0, kResultOk, 0.0},
    {"hp -inf clamps", hpCoeff, -inf, -inf, kResultOk, 0.0},
    // A NaN is refused: the component skips NaN points, so the view keeps its value.
    {"cutoff NaN", cutoff, nan, nan, kResultFalse, -1},
    {"q NaN", q, nan, nan, kResultFalse, -1},
    {"hp NaN", hpCoeff, nan, nan, kResultFalse, -1},
};

TEST_F(ControllerValues, ConvertsAndStores) {
  for (const ValueCase& c : valueCases) {
    SCOPED_TRACE(c.what);
    // The rows share one controller, so this is what earlier rows left. When the cutoff NaN row
    // runs, cutoff holds the 0 that the -1 row was clamped to, and it must still be 0 afterwards.
    const double before = ctrl->vtbl->getParamNormalized(ctrl, c.id);
    const double plain = ctrl->vtbl->normalizedParamToPlain(ctrl, c.id, c.normalized);
    // NaN has many bit patterns, so the exact comparison is used only for the other results.
    if (std::isnan(c.plain)) {
      EXPECT_TRUE(std::isnan(plain));
    } else {
      EXPECT_EQ(bitsOf(plain), bitsOf(c.plain)) << plain;
    }
    EXPECT_EQ(ctrl->vtbl->setParamNormalized(ctrl, c.id, c.normalized), c.result);
    const double stored = ctrl->vtbl->getParamNormalized(ctrl, c.id);
    // A refusal must leave the old value, so the expectation depends on the result the row asks
    // for.
    const double expected = c.result == kResultOk ? c.stored : before;
    EXPECT_EQ(bitsOf(stored), bitsOf(expected)) << stored;
  }
}

// plainParamToNormalized: the inverse curve, unclamped.
struct UnmapCase {
  const char* what;
  ParamID id;
  double plain;
  double normalized;
};

// Cutoff is log(plain / 20) / log(1000): for 1000 that is log(50) / log(1000) = 0.5663, and for 0
// it is -infinity. Q is (plain - 0.5) / 9.5 and a coefficient (plain + 1) / 2, so 3 becomes 2 with
// no clamping.
const UnmapCase unmapCases[] = {
    {"cutoff 1000", cutoff, 1000.0, 0.5663233347786729},
    {"cutoff 20", cutoff, 20.0, 0.0},
    {"cutoff 20000", cutoff, 20000.0, 1.0},
    {"cutoff 0", cutoff, 0.0, -inf},
    {"q 5.25", q, 5.25, 0.5},
    {"q 0", q, 0.0, -0.05263157894736842},
    {"q 14.75", q, 14.75, 1.5},
    {"lp -0.5", lpCoeff, -0.5, 0.25},
    {"in 3", inCoeff, 3.0, 2.0},
};

TEST_F(ControllerValues, PlainToNormalized) {
  for (const UnmapCase& c : unmapCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bitsOf(ctrl->vtbl->plainParamToNormalized(ctrl, c.id, c.plain)), bitsOf(c.normalized));
  }
  // The quotient is negative here and has no logarithm, so the result is NaN and not a limit
  // value.
  EXPECT_TRUE(std::isnan(ctrl->vtbl->plainParamToNormalized(ctrl, cutoff, -1.0)));
}

TEST_F(ControllerValues, UnknownIdsReadAsZeroAndStoreNothing) {
  // Q is moved off its default first, so that a write or a reset caused by an unknown id would
  // show in the checks after the loop.
  ASSERT_EQ(ctrl->vtbl->setParamNormalized(ctrl, q, 0.5), kResultOk);
  for (ParamID id : unknownIds) {
    SCOPED_TRACE(id);
    // Zero is the answer to an unknown id whatever value is passed, and comparing bits demands the
    // positive zero.
    EXPECT_EQ(bitsOf(ctrl->vtbl->normalizedParamToPlain(ctrl, id, 0.5)), bitsOf(0.0));
    EXPECT_EQ(bitsOf(ctrl->vtbl->plainParamToNormalized(ctrl, id, 5.25)), bitsOf(0.0));
    EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, id)), bitsOf(0.0));
    EXPECT_EQ(ctrl->vtbl->setParamNormalized(ctrl, id, 1.0), kResultFalse);
  }
  EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, q)), bitsOf(0.5));
  // The coefficients start at position 2; none of them was set, so they must still show their
  // defaults.
  for (int k = 2; k < 6; ++k) EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, ids[k])), defaultBits(k)) << k;
}

// The normalized values the six parameters show.
void expectNormalized(IEditController* ctrl, const double (&expected)[6]) {
  // All six are compared even after a mismatch, and the message names the position that differs.
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, ids[k])), bitsOf(expected[k])) << "parameter " << k;
}

// The normalized values of plain 20000, 0.5, 1, -1, 0.5, 0.125.
const double loaded[6] = {1.0, 0.0, 1.0, 0.0, 0.75, 0.5625};
// These belong to plain 1000, 0.5, 1, 0, 0, 0. A coefficient of 0 lies in the middle of its range,
// (0 + 1) / 2 = 0.5.
const double defaults[6] = {0.5663233347786729, 0.0, 1.0, 0.5, 0.5, 0.5};

TEST_F(ControllerValues, FollowsTheComponentState) {
  // The floats are stored in the order of ids. Four lie outside their ranges and are clamped
  // before the conversion: 100000 to 20000, 0.25 to 0.5, 2 to 1 and -3 to -1. The last two are in
  // range, so 0.125 gives (0.125 + 1) / 2 = 0.5625.
  MemoryStream state(floatBytes({100000, 0.25f, 2, -3, 0.5f, 0.125f}));
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, state.stream()), kResultOk);
  expectNormalized(ctrl, loaded);
  // The value kept is the normalized 1.0, and the exponential curve takes it to slightly below
  // 20000, so the plain value does not come back exactly.
  EXPECT_EQ(bitsOf(ctrl->vtbl->normalizedParamToPlain(ctrl, cutoff, ctrl->vtbl->getParamNormalized(ctrl, cutoff))),
            bitsOf(19999.999999999996));

  // The default state; a stream at its end is still read from its first byte.
  MemoryStream fresh(floatBytes({1000, 0.5f, 1, 0, 0, 0}));
  // Six floats of four bytes make 24, so the position is just past the last one. Reading on from
  // there would find nothing.
  fresh.position = 24;
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, fresh.stream()), kResultOk);
  expectNormalized(ctrl, defaults);

  // Infinities are clamped; extra bytes after the six values are ignored.
  MemoryStream longer(
      floatBytes({std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1, 0, 0, 0, 7}));
  // Seven floats of four bytes: this makes sure the stream really is longer than a state before
  // its acceptance is tested.
  ASSERT_EQ(longer.data.size(), 28u);
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, longer.stream()), kResultOk);
  // Positive infinity ends at the top of the cutoff range and negative infinity at the bottom of
  // the Q range. Only NaN makes a state unacceptable.
  const double clamped[6] = {1.0, 0.0, 1.0, 0.5, 0.5, 0.5};
  expectNormalized(ctrl, clamped);

  // Values from a state carry the single precision of its floats.
  MemoryStream fine(floatBytes({1000, 0.5f, 1, 0.3f, 0, 0}));
  // 0.3f is not the double 0.3. Adding 1 and halving it is exact in double precision, so
  // converting back gives the float's own value with no further loss.
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, fine.stream()), kResultOk);
  EXPECT_EQ(bitsOf(ctrl->vtbl->normalizedParamToPlain(ctrl, lpCoeff, ctrl->vtbl->getParamNormalized(ctrl, lpCoeff))),
            bitsOf(static_cast<double>(0.3f)));
}

// A refused state changes none of the six values.
struct RefusedState {
  const char* what;
  std::vector<unsigned char> bytes;
  // The function arms a failure in the stream just before the call; null means that the bytes
  // alone are the reason for the refusal.
  void (*fault)(MemoryStream&);
};

std::vector<unsigned char> bytesWithNaNAt(int slot) {
  std::vector<unsigned char> bytes = floatBytes({1000, 0.5f, 1, 0, 0, 0});
  const auto nanBytes = floatBytes({std::numeric_limits<float>::quiet_NaN()});
  // Each slot is four bytes, so slot 4 starts at byte 16. The other five values stay valid, which
  // leaves the NaN as the only reason to refuse.
  std::copy(nanBytes.begin(), nanBytes.end(), bytes.begin() + 4 * slot);
  return bytes;
}

const std::vector<unsigned char> good = floatBytes({1000, 0.5f, 1, 0, 0, 0});

TEST_F(ControllerValues, RefusesBrokenStatesAndKeepsTheValues) {
  std::vector<unsigned char> signalingNaN = good;
  // Bytes 20 to 23 are slot 5, lowest byte first: 0x7F800001, with all exponent bits set and the
  // quiet bit clear. It is written as bytes because passing it through float arithmetic could turn
  // it into a quiet NaN.
  signalingNaN[20] = 0x01, signalingNaN[21] = 0x00, signalingNaN[22] = 0x80, signalingNaN[23] = 0x7F;
  // The first rows have too few bytes or a NaN among them. The later ones use good bytes and let
  // one stream operation fail or mislead: with a tell of 30 the read can bring only 24.
  const RefusedState cases[] = {
      {"empty", {}, nullptr},
      {"23 bytes", std::vector<unsigned char>(good.begin(), good.end() - 1), nullptr},
      {"NaN in slot 0", bytesWithNaNAt(0), nullptr},
      {"NaN in slot 4", bytesWithNaNAt(4), nullptr},
      {"signaling NaN in slot 5", signalingNaN, nullptr},
      {"seek fails", good, [](MemoryStream& s) { s.failSeek = true; }},
      {"seek to the end fails", good, [](MemoryStream& s) { s.failSeekMode = kIBSeekEnd; }},
      {"seek to the start fails", good, [](MemoryStream& s) { s.failSeekMode = kIBSeekSet; }},
      {"tell fails", good, [](MemoryStream& s) { s.failTell = true; }},
      {"read delivers less", good, [](MemoryStream& s) { s.readLimit = 23; }},
      {"tell reports more than there is", good, [](MemoryStream& s) { s.tellOverride = 30; }},
  };

  // Each value differs from what the good bytes would load (0.5663, 0, 1, 0.5, 0.5, 0.5), so a
  // state applied in part before its refusal would be noticed.
  const double set[6] = {0.25, 0.75, 0.5, 1.0, 0.0, 0.125};
  for (int k = 0; k < 6; ++k) ASSERT_EQ(ctrl->vtbl->setParamNormalized(ctrl, ids[k], set[k]), kResultOk);
  double before[6];
  for (int k = 0; k < 6; ++k) before[k] = ctrl->vtbl->getParamNormalized(ctrl, ids[k]);

  // A null stream gets the same kResultFalse as a broken one, not kInvalidArgument.
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, nullptr), kResultFalse);
  expectNormalized(ctrl, before);
  for (const RefusedState& c : cases) {
    SCOPED_TRACE(c.what);
    // A new stream for each case keeps a fault or a moved position from reaching the next one.
    MemoryStream stream(c.bytes);
    if (c.fault) c.fault(stream);
    EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, stream.stream()), kResultFalse);
    expectNormalized(ctrl, before);
    // Whatever references the controller takes, it must have given them back on the failing paths
    // too.
    EXPECT_EQ(stream.refCount, 1u);
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The sanitizers' allocators stop the program instead of failing the request.
TEST_F(ControllerValues, RefusesAStateTooLargeToHold) {
  const double before = ctrl->vtbl->getParamNormalized(ctrl, cutoff);
  MemoryStream stream(good);
  // The stream holds 24 bytes but says 2^62, a length no allocation can satisfy. The call has to
  // return a failure and not let an exception out to the host.
  stream.tellOverride = int64_t{1} << 62;
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, stream.stream()), kResultFalse);
  // The refusal must come from the length alone, before any byte is asked for.
  EXPECT_EQ(stream.reads, 0);
  EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, cutoff)), bitsOf(before));
}
#endif

}  // namespace
