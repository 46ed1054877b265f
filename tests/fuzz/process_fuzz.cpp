// The process call with ProcessData built from the input: bus and channel
// counts (0, several, negative), null and real buffers, any block size from
// -1 to 8192, and parameter changes with any IDs, offsets, point counts and
// values. Buffers are exactly as long as the block, so the sanitizers see any
// access past them. Checked: the call returns kResultOk, restores the
// floating-point mode, and writes silence while the component is not ready.

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <vector>

#include "tests/common/fp_register.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/hostkit/param_changes.h"

using namespace vst3;

namespace {

const double rates[] = {44100, 48000, 96000, 8000, 192000, 0, -48000, NAN, INFINITY, 1e-300, 1, 1e10};
// Three of the eight entries are 1, here and in channelCounts, so three random bits still give an
// ordinary bus often enough to reach the filter itself.
const int32_t busCounts[] = {1, 0, 2, -1, 3, 1, 1, INT32_MIN};
const int32_t channelCounts[] = {1, 0, 2, -1, 3, 1, 1, -7};
const double values[] = {0.0, 1.0, 0.5, NAN, INFINITY, -INFINITY, -0.5, 1.5, 5e-324, -0.0, 1e308, 0.25};
const uint32_t kFpKept = kFpFlushModes | kFpRoundingField;  // the flush mode and the rounding mode

// Output buffers start filled with this, so a sample the component leaves unwritten has nonzero
// bits and fails the silence check.
constexpr uint32_t kSentinel = 0x7fc12345u;  // a NaN no filter produces

// The host's buses: the records in one array, as ProcessData points to them,
// and the channel pointer arrays they point to.
struct Buses {
  // records[b].channelBuffers32 points into channels[b], so neither vector may grow once makeBuses
  // has filled them.
  std::vector<AudioBusBuffers> records;
  std::vector<std::vector<float*>> channels;
};

// A linear congruential step, so the same seed gives the same signal on replay. With specials on,
// a state whose top four bits are zero (about one in 16) yields an odd value picked by bits 8 to
// 10. Otherwise the state is read as signed and scaled to -1..1: seed 0 steps to 1013904223, which
// gives about 0.472.
float sample(uint32_t* seed, bool specials) {
  *seed = *seed * 1664525u + 1013904223u;
  if (specials && (*seed >> 28) == 0) {
    const float odd[] = {NAN, INFINITY, -INFINITY, 1e-40f, 3e38f, -0.0f, 1e30f, -1e-45f};
    return odd[(*seed >> 8) & 7];
  }
  return static_cast<float>(static_cast<int32_t>(*seed)) / 2147483648.0f;
}

// Builds records for 0 to 3 buses. A negative count builds none, while the caller still passes the
// raw count on to the component. Both vectors get their final size before any address is taken.
void makeBuses(FuzzInput& in, int32_t count, int32_t numSamples, Buses* buses) {
  const size_t n = static_cast<size_t>(numSamples > 0 ? numSamples : 0);
  const int32_t made = std::clamp(count, 0, 3);
  buses->records.resize(static_cast<size_t>(made));
  buses->channels.resize(static_cast<size_t>(made));
  for (int32_t b = 0; b < made; ++b) {
    const uint8_t shape = in.u8();
    AudioBusBuffers& bus = buses->records[b];
    std::vector<float*>& channels = buses->channels[b];
    bus.numChannels = channelCounts[shape & 7];
    for (int32_t c = 0; c < bus.numChannels; ++c) {
      // Bits 16 and 32 take away the first and second channel; a third channel has a buffer
      // regardless.
      const bool null = (c == 0 && (shape & 16)) || (c == 1 && (shape & 32));
      float* buffer = null ? nullptr : static_cast<float*>(std::malloc(n * sizeof(float)));
      for (size_t i = 0; buffer && i < n; ++i) buffer[i] = std::bit_cast<float>(kSentinel);
      channels.push_back(buffer);
    }
    // The flags may claim silence for channels whose buffers hold other samples.
    bus.silenceFlags = shape & 64 ? ~uint64_t{0} : 0;
    // Taken after the last push_back, which could have moved the array. Bit 8 leaves the pointer
    // null although numChannels may be positive.
    bus.channelBuffers32 = (shape & 8) || channels.empty() ? nullptr : channels.data();
  }
}

// A pointer listed in shared belongs to the other Buses and is skipped, so an in-place buffer is
// freed once.
void freeBuses(Buses& buses, const std::vector<float*>& shared) {
  for (const std::vector<float*>& channels : buses.channels)
    for (float* p : channels) {
      bool isShared = false;
      for (float* s : shared) isShared = isShared || s == p;
      if (!isShared) std::free(p);
    }
}

// Bits 1 to 3 of shape give 0 to 7 queues, bit 4 overrides the count and bit 5 adds an index from
// 0 to 3 to nullAt.
void makeChanges(FuzzInput& in, int32_t numSamples, ParamChanges* changes) {
  const uint8_t shape = in.u8();
  const int queues = (shape >> 1) & 7;
  for (int q = 0; q < queues; ++q) {
    const uint8_t which = in.u8();
    // The low three bits choose a real parameter (0 to 5), any ID at all (6) or a fixed one (7).
    // For which = 0x8A that is parameter 2, with 17 % 5 = 2 points and, as the top bit is set,
    // failPoint 1.
    const ParamID id = (which & 7) < 6 ? sheet::params[which & 7].id : (which & 7) == 6 ? in.u32() : 0x72;
    ParamQueue& queue = changes->queue(id);
    const int points = (which >> 3) % 5;
    if (which & 0x80) queue.failPoint = points - 1;
    for (int p = 0; p < points; ++p) {
      const uint8_t o = in.u8();
      // Offsets on both sides of each block edge, plus the integer extremes; in a block of 64 the
      // fourth and fifth are 63 and 64.
      const int32_t offsets[] = {0, 1, 50, numSamples - 1, numSamples, -1, INT32_MAX, INT32_MIN};
      const int32_t offset = o < 8 ? offsets[o] : o < 16 ? in.i32() : o - 16;
      const uint8_t v = in.u8();
      // Bytes 24 to 255 spread evenly over 0..1, both ends included.
      const double value = v < 12 ? values[v] : v < 24 ? in.f64() : (v - 24) / 231.0;
      queue.points.emplace_back(offset, value);
    }
  }
  if (shape & 16) {
    const int32_t counts[] = {0, -1, INT32_MIN, 1, 2, 5, 8, 12};
    changes->countOverride = counts[in.u8() & 7];
    changes->countOverrideAny = true;
  }
  if (shape & 32) changes->nullAt.push_back(in.u8() % 4);
}

}  // namespace

// Sets one component up as the flag bits say, sends it up to eight blocks, then checks its saved
// state and its reference counts. The setup calls come in host order: rate, buses, activation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Valgrind keeps no flush-to-zero or denormals-are-zero mode to restore.
  static const bool checkFpMode = !std::getenv("QF_FUZZ_NO_MXCSR");
  FuzzInput in(data, size);
  IComponent* c = fuzzCreateComponent();
  if (!c) return 0;
  IAudioProcessor* p = fuzzProcessorOf(c);
  FUZZ_CHECK(c->vtbl->base.initialize(c, fuzzHostContext()) == kResultOk);

  const uint8_t flags = in.u8();
  const uint8_t rateChoice = in.u8();
  if (flags & 1) {
    ProcessSetup setup{kRealtime, kSample32, 8192, rateChoice < 12 ? rates[rateChoice] : in.f64()};
    const tresult r = p->vtbl->setupProcessing(p, &setup);
    // A refusal is allowed for an unacceptable rate alone; kResultOk passes for any rate.
    FUZZ_CHECK(r == kResultOk || (r == kInvalidArgument && !sheet::acceptedRate(setup.sampleRate)));
  }
  // With bit 64 the host's "true" is some other nonzero byte: rateChoice 0 gives 2, so code
  // comparing with 1 would be caught.
  const TBool on = flags & 64 ? static_cast<TBool>(rateChoice | 2) : 1;
  const TBool inputState = flags & 4 ? on : 0, outputState = flags & 8 ? on : 0;
  FUZZ_CHECK(c->vtbl->activateBus(c, kAudio, kInput, 0, inputState) == kResultOk);
  FUZZ_CHECK(c->vtbl->activateBus(c, kAudio, kOutput, 0, outputState) == kResultOk);
  // Readiness needs both buses on when setActive(1) comes, and does not depend on setupProcessing.
  // The deactivation under bit 128 leaves it true, so the silence check is then skipped.
  const bool ready = (flags & 2) && inputState && outputState;
  if (flags & 2) FUZZ_CHECK(c->vtbl->setActive(c, 1) == kResultOk);
  if (flags & 128) FUZZ_CHECK(c->vtbl->setActive(c, 0) == kResultOk);

  // The host's flush bits, each on or off (x86-64 has two, AArch64 one).
  uint32_t fpBefore = fpRegisterRead() & ~kFpKept;
  for (size_t k = 0; k < std::size(kFpFlushModeParts); ++k)
    if (flags & (16 << k)) fpBefore |= kFpFlushModeParts[k];
  // Written once ahead of all blocks, so a mode that one call leaves changed is seen right after
  // that call.
  fpRegisterWrite(fpBefore);

  for (int block = 0; block < 8 && !in.empty(); ++block) {
    const uint16_t s = in.u16();
    // Either way the range starts at -1: the top bit gives short blocks up to 62, otherwise s =
    // 8193 gives 8192, the maximum announced in setup.
    const int32_t numSamples = s & 0x8000 ? (s & 0x3f) - 1 : s % 8194 - 1;
    const uint8_t layout = in.u8();
    const int32_t numInputs = busCounts[layout & 7], numOutputs = busCounts[(layout >> 3) & 7];
    Buses inputs, outputs;
    makeBuses(in, numInputs, numSamples, &inputs);
    makeBuses(in, numOutputs, numSamples, &outputs);

    const uint8_t pattern = in.u8();
    // One seed runs on through all input channels, so they carry different signals.
    uint32_t seed = pattern;
    for (const std::vector<float*>& channels : inputs.channels)
      for (float* ch : channels)
        for (int32_t i = 0; ch && i < numSamples; ++i) ch[i] = sample(&seed, pattern & 128);
    // In place: the first output channel is the first input channel.
    std::vector<float*> shared;
    if ((pattern & 64) && !inputs.channels.empty() && !outputs.channels.empty() && !inputs.channels[0].empty() &&
        !outputs.channels[0].empty()) {
      // The output's own buffer has to go before its pointer is replaced, or it would leak.
      std::free(outputs.channels[0][0]);
      outputs.channels[0][0] = inputs.channels[0][0];
      shared.push_back(inputs.channels[0][0]);
    }

    ParamChanges changes;
    const bool withChanges = in.flag();
    if (withChanges) makeChanges(in, numSamples, &changes);

    ProcessData d{};
    d.processMode = kRealtime;
    d.symbolicSampleSize = kSample32;
    d.numSamples = numSamples;
    d.numInputs = numInputs;
    d.numOutputs = numOutputs;
    // Bits 64 and 128 remove the array but leave the count, so two buses may be announced with a
    // null pointer.
    d.inputs = (layout & 64) || inputs.records.empty() ? nullptr : inputs.records.data();
    d.outputs = (layout & 128) || outputs.records.empty() ? nullptr : outputs.records.data();
    // An array, when there is one, holds as many buses as its count says.
    d.numInputs = d.inputs ? std::min(numInputs, static_cast<int32_t>(inputs.records.size())) : numInputs;
    d.numOutputs = d.outputs ? std::min(numOutputs, static_cast<int32_t>(outputs.records.size())) : numOutputs;
    d.inputParameterChanges = withChanges ? changes.changes() : nullptr;

    // One entry per input channel, in bus order. Entries stay empty for null channels, and for all
    // channels when the first is processed in place, since writing to it is then legitimate.
    std::vector<std::vector<float>> inputCopy;
    for (const std::vector<float*>& channels : inputs.channels)
      for (float* ch : channels)
        inputCopy.emplace_back(ch && shared.empty() ? std::vector<float>(ch, ch + std::max(numSamples, 0))
                                                    : std::vector<float>{});

    FUZZ_CHECK(p->vtbl->process(p, &d) == kResultOk);
    if (checkFpMode)
      FUZZ_CHECK((fpRegisterRead() & kFpKept) == (fpBefore & kFpKept), "floating-point mode not restored");

    // Silence is required in every channel of every output bus that has a buffer, and bit for bit:
    // -0.0 fails.
    if (!ready && d.outputs)
      for (int32_t b = 0; b < d.numOutputs; ++b) {
        const AudioBusBuffers& bus = d.outputs[b];
        if (!bus.channelBuffers32) continue;
        for (int32_t ch = 0; ch < bus.numChannels; ++ch)
          for (int32_t i = 0; bus.channelBuffers32[ch] && i < numSamples; ++i)
            FUZZ_CHECK(std::bit_cast<uint32_t>(bus.channelBuffers32[ch][i]) == 0, "no silence while not ready");
      }
    // Walks the channels in the order the copies were made, so the index pairs each buffer with
    // its copy.
    size_t copied = 0;
    for (const std::vector<float*>& channels : inputs.channels)
      for (float* ch : channels) {
        const std::vector<float>& before = inputCopy[copied++];
        // Compared as bytes, because NaN samples would differ from themselves as floats. The empty
        // test comes first and keeps null channels out of memcmp.
        FUZZ_CHECK(before.empty() || std::memcmp(before.data(), ch, before.size() * sizeof(float)) == 0,
                   "input buffer written");
      }
    freeBuses(inputs, {});
    // The input side has already freed the shared buffer; here its address is merely compared.
    freeBuses(outputs, shared);
  }

  // Whatever came through, the saved values stay within their ranges (NaN
  // being the one value a host can send that no range holds).
  std::vector<unsigned char> saved;
  // Six floats of four bytes each.
  FUZZ_CHECK(fuzzGetState(c, &saved) == kResultOk && saved.size() == 24);
  float v[6];
  floatsFromBytes(saved.data(), v, sheet::paramCount);
  for (int k = 0; k < 6; ++k)
    FUZZ_CHECK(std::isnan(v[k]) || (v[k] >= sheet::params[k].min && v[k] <= sheet::params[k].max),
               "value out of range");

  FUZZ_CHECK(c->vtbl->setActive(c, 0) == kResultOk);
  FUZZ_CHECK(c->vtbl->base.terminate(c) == kResultOk);
  // The processor face holds the second reference, so its release must leave one and the
  // component's release none.
  FUZZ_CHECK(p->vtbl->unknown.release(p) == 1);
  FUZZ_CHECK(c->vtbl->unknown.release(c) == 0);
  fuzzCheckContext();
  return 0;
}
