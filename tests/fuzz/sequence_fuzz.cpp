// Host call sequences on one component: the input is a list of calls
// (initialize, terminate, setupProcessing with any rate, activateBus,
// setActive, process, getState/setState, setBusArrangements, interface
// queries and releases, the small queries). After each call: the result is
// the one the component must give in its current state, a saved state holds
// values within their ranges and reloads into a fresh component unchanged,
// silence comes out while not ready, and the output is finite whenever the
// sample rate is sound and no parameter holds NaN.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/param_changes.h"

using namespace vst3;

namespace {

using Values = std::array<float, 6>;

const double rates[] = {44100, 48000, 96000, 8000, 192000, 22050, 0, -1, NAN, INFINITY, 1, 1e9, 3e38, 1000};
const Values defaults = sheet::defaultValues;
const SpeakerArrangement arrangements[] = {kMono, kStereo, kEmpty, kMono | kSpeakerL, kSpeakerC};

// Picked by index, then told apart by address in opQueryInterface, so the entries must point at
// the same iid objects that are named there.
const Uid* const grantedIids[] = {&iidFUnknown, &iidIPluginBase, &iidIComponent, &iidIAudioProcessor,
                                  &iidIProcessContextRequirements};
const Uid* const refusedIids[] = {&iidIEditController, &iidIMidiMapping, &iidIPluginFactory, &iidIBStream,
                                  &iidIConnectionPoint};

// Narrower than the rates setupProcessing may accept: output is held to be finite from 1000 to 1e6
// alone. 1000 itself counts as sound, while 1 and 1e9 from the table do not.
bool soundRate(float rate) { return std::isfinite(rate) && rate >= 1000.0f && rate <= 1e6f; }

// What the component should hold after the calls so far. Each operation derives its expected
// result from it, then updates it, so a call whose effect is not mirrored here makes a later check
// fail.
struct Model {
  uint32 refs = 1;
  bool initialized = false;
  // The raw byte the host sent; any nonzero value means active.
  TBool inputActive = 0, outputActive = 0;
  // Latched from the two bus states when setActive gets a nonzero state. Switching a bus later
  // changes nothing until the next activation, and setActive(0) leaves it as it is.
  bool ready = false;
  std::optional<float> rate;     // set by setupProcessing
  bool activeRateSound = false;  // the rate at the last activation was sound
  std::array<bool, 6> nan{};     // parameter may hold NaN: one was sent (stored or skipped)
  // Emptied once a parameter point is applied, since the exact float that results is not modelled;
  // a valid setState or a fresh initialize fills it again.
  std::optional<Values> shared;  // exact saved values, while known
  // Feeds opSetState with a state the component wrote itself; empty until a getState succeeds.
  std::optional<std::vector<unsigned char>> lastSaved;
};

// Three faces of one object. Each pointer owns a reference, which is why the model counts three.
struct Component {
  IComponent* c;
  IAudioProcessor* p;
  IProcessContextRequirements* r;
};

// Checks the bytes against the model, then reloads them elsewhere, so the component under test is
// not disturbed.
void checkSaved(const Model& m, const std::vector<unsigned char>& bytes) {
  FUZZ_CHECK(bytes.size() == 24);
  float v[6];
  floatsFromBytes(bytes.data(), v, sheet::paramCount);
  bool anyNaN = false;
  for (int k = 0; k < 6; ++k) {
    if (std::isnan(v[k])) {
      FUZZ_CHECK(m.nan[k], "NaN saved for a parameter that was never sent NaN");
      anyNaN = true;
    } else {
      FUZZ_CHECK(v[k] >= sheet::params[k].min && v[k] <= sheet::params[k].max, "saved value out of range");
    }
  }
  // Compared as bytes, so even a changed sign of zero would show. Skipped while the exact values
  // are unknown.
  if (m.shared)
    FUZZ_CHECK(bytes == floatBytes(m.shared->data(), sheet::paramCount), "saved values differ from the loaded ones");
  // A valid state always reloads: a fresh component takes it and saves it again unchanged.
  IComponent* fresh = fuzzCreateComponent();
  FUZZ_CHECK(fresh->vtbl->base.initialize(fresh, fuzzHostContext()) == kResultOk);
  // A state that holds NaN can be saved but must be refused on loading, so the round trip is
  // compared for states without one.
  FUZZ_CHECK(fuzzSetState(fresh, bytes) == (anyNaN ? kResultFalse : kResultOk), "saved state does not reload");
  if (!anyNaN) {
    std::vector<unsigned char> again;
    FUZZ_CHECK(fuzzGetState(fresh, &again) == kResultOk);
    FUZZ_CHECK(again == bytes, "reloaded state saves differently");
  }
  // Released without terminate, so the last release also has to work on a component that is still
  // initialized.
  FUZZ_CHECK(fresh->vtbl->unknown.release(fresh) == 0);
}

// Runs one mono block of -1 to 2047 frames. The model is updated in two halves around the call,
// because points at the start affect this block's output and those at its end affect later blocks.
void opProcess(FuzzInput& in, const Component& x, Model& m) {
  const int32_t numSamples = in.u16() % 2049 - 1;
  const size_t n = static_cast<size_t>(std::max(numSamples, 0));
  // The output starts as NaN, so samples left unwritten fail the silence check and the finite
  // check alike.
  std::vector<float> input(n), output(n, std::bit_cast<float>(0x7fc12345u));
  uint32_t seed = in.u8();
  for (float& s : input) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
  }
  const bool inPlace = in.u8() & 1;
  float* inChannel = input.data();
  float* outChannel = inPlace ? input.data() : output.data();
  AudioBusBuffers inBus{1, 0, {&inChannel}}, outBus{1, 0, {&outChannel}};

  ParamChanges changes;
  const int queues = in.u8() % 4;
  for (int q = 0; q < queues; ++q) {
    const uint8_t which = in.u8();
    // Remainders 6 and 7 make an ID from the byte itself: which = 6 gives 0x78. The model ignores
    // any ID that paramPosition does not know.
    ParamQueue& queue = changes.queue(which % 8 < 6 ? sheet::params[which % 8].id : 0x72 + which);
    const int points = (which >> 3) % 4;
    for (int i = 0; i < points; ++i) {
      // Includes offsets before the block and past its end. For a block of -1 frames they become
      // 0, 1, 0, -2, -1 and 4.
      const int32_t offsets[] = {0, 1, numSamples / 2, numSamples - 1, -1, numSamples + 5};
      const uint8_t v = in.u8();
      const double specials[] = {1.5, -0.5, NAN, INFINITY, -INFINITY, 1e300};
      // Bytes from 6 up spread evenly over 0..1; the six below pick values out of range, infinite
      // or NaN.
      const double value = v < 6 ? specials[v] : (v - 6) / 249.0;
      queue.points.emplace_back(offsets[in.u8() % 6], value);
    }
  }
  // The points the component applies: before the block, a queue's point at
  // offset 0; after it, a queue's last point when its offset is above 0.
  auto apply = [&](bool before) {
    for (const ParamQueue& q : changes.queues) {
      const int k = sheet::paramPosition(q.id);
      if (k < 0 || q.points.empty()) continue;
      const auto& point = before ? q.points.front() : q.points.back();
      // With points at 0 and 10, the first counts before the block and the last after it. A single
      // point at 0 counts before it alone, and a single one at -1 not at all.
      if (before ? point.first == 0 : point.first > 0) {
        // Assigned rather than accumulated: a later finite value clears the NaN mark again.
        m.nan[k] = std::isnan(point.second);
        m.shared.reset();
      }
    }
  };
  apply(true);
  // Gathered between the two apply calls, so a NaN at the end of this block does not excuse its
  // output, while one at offset 0 does.
  bool anyNaN = false;
  for (bool b : m.nan) anyNaN = anyNaN || b;

  ProcessData d{};
  d.numSamples = numSamples;
  d.numInputs = 1;
  d.numOutputs = 1;
  d.inputs = &inBus;
  d.outputs = &outBus;
  d.inputParameterChanges = queues ? changes.changes() : nullptr;
  FUZZ_CHECK(x.p->vtbl->process(x.p, &d) == kResultOk);
  apply(false);

  const std::vector<float>& out = inPlace ? input : output;
  for (size_t i = 0; i < n; ++i) {
    if (!m.ready) FUZZ_CHECK(std::bit_cast<uint32_t>(out[i]) == 0, "no silence while not ready");
    // After a NaN parameter or an activation at an unsound rate, the output may be anything.
    if (m.ready && m.activeRateSound && !anyNaN) FUZZ_CHECK(std::isfinite(out[i]), "output not finite");
  }
}

// Kinds 0 to 3 send six floats, 4 a wrong length, 5 good bytes through a failing stream, 6 the
// last saved state and 7 a null stream. The verdict depends on the bytes and the stream, not on
// whether the component is initialized. A refusal leaves the model as it was, so a later
// checkSaved notices a refused state that was partly taken.
void opSetState(FuzzInput& in, const Component& x, Model& m) {
  const uint8_t kind = in.u8() % 8;
  MemoryStream stream;
  bool valid = false;
  Values v{};
  if (kind < 4) {
    valid = true;
    for (int k = 0; k < 6; ++k) {
      // Either any bit pattern or a value inside the range, where byte 0 gives the minimum and 255
      // the maximum. Infinity counts as valid; NaN alone spoils the state.
      v[k] = in.flag() ? in.f32()
                       : static_cast<float>(sheet::params[k].min +
                                            (sheet::params[k].max - sheet::params[k].min) * (in.u8() / 255.0));
      valid = valid && !std::isnan(v[k]);
    }
    stream.data = floatBytes(v.data(), sheet::paramCount);
  } else if (kind == 4) {
    // One byte short and one too many sit right beside the valid length of 24.
    const size_t lengths[] = {0, 23, 25, 48};
    stream.data.assign(lengths[in.u8() % 4], 0);
  } else if (kind == 5) {
    stream.data = floatBytes(defaults.data(), sheet::paramCount);
    if (in.flag())
      stream.failTell = true;
    else
      stream.readLimit = in.u8() % 24;
  } else if (kind == 6 && m.lastSaved) {
    stream.data = *m.lastSaved;
    floatsFromBytes(stream.data.data(), v.data(), sheet::paramCount);
    valid = true;
    for (float f : v) valid = valid && !std::isnan(f);
  }
  const tresult r = x.c->vtbl->setState(x.c, kind == 7 ? nullptr : stream.stream());
  FUZZ_CHECK(r == (valid ? kResultOk : kResultFalse));
  if (valid) {
    // Out-of-range values are accepted but held clamped, so the next save must show the clamped
    // ones.
    for (int k = 0; k < 6; ++k) v[k] = sheet::clampToRange(k, v[k]);
    m.shared = v;
    // A loaded state replaces all six parameters, so earlier NaN marks no longer apply.
    m.nan = {};
  }
}

// The three slots every face starts with, called through the face's own table.
tresult faceQuery(const Component& x, int face, const Uid& iid, void** obj) {
  const char* id = reinterpret_cast<const char*>(iid.bytes);
  if (face == 1) return x.p->vtbl->unknown.queryInterface(x.p, id, obj);
  if (face == 2) return x.r->vtbl->unknown.queryInterface(x.r, id, obj);
  return x.c->vtbl->unknown.queryInterface(x.c, id, obj);
}
uint32 faceAddRef(const Component& x, int face) {
  return face == 1   ? x.p->vtbl->unknown.addRef(x.p)
         : face == 2 ? x.r->vtbl->unknown.addRef(x.r)
                     : x.c->vtbl->unknown.addRef(x.c);
}
uint32 faceRelease(const Component& x, int face) {
  return face == 1   ? x.p->vtbl->unknown.release(x.p)
         : face == 2 ? x.r->vtbl->unknown.release(x.r)
                     : x.c->vtbl->unknown.release(x.c);
}

// One byte decides all: 29 asks face 2 (29 % 3), from the granted list (bit 2 is set), for entry
// 3, the audio processor, so x.p must come back.
void opQueryInterface(FuzzInput& in, const Component& x, Model& m) {
  const void* faces[3] = {x.c, x.p, x.r};
  const uint8_t choice = in.u8();
  const int face = choice % 3;
  const bool granted = (choice >> 2) & 1;
  const Uid* iid = granted ? grantedIids[(choice >> 3) % 5] : refusedIids[(choice >> 3) % 5];
  // Starts non-null, so a refused query is seen to write null itself.
  void* obj = reinterpret_cast<void*>(1);
  const tresult r = faceQuery(x, face, *iid, &obj);
  if (!granted) {
    FUZZ_CHECK(r == kNoInterface && obj == nullptr);
    return;
  }
  FUZZ_CHECK(r == kResultOk);
  // FUnknown, IPluginBase and IComponent must all lead to the component pointer, whichever face
  // was asked.
  const int answer = iid == &iidIAudioProcessor ? 1 : iid == &iidIProcessContextRequirements ? 2 : 0;
  FUZZ_CHECK(obj == faces[answer], "queryInterface answered another face");
  // The query took one reference and this takes another, so a count of 3 goes to 5, then 4, then
  // 3. Releasing through different faces proves that they share one count.
  FUZZ_CHECK(faceAddRef(x, answer) == m.refs + 2);
  FUZZ_CHECK(faceRelease(x, face) == m.refs + 1);
  FUZZ_CHECK(faceRelease(x, answer) == m.refs);
}

// The arguments are signed, type and dir from -2 to 2 and index from -1 to 1, so negative ones are
// tried too. The expected answers do not depend on the component's state.
void opQueries(FuzzInput& in, const Component& x, const Model& m) {
  const int32_t type = static_cast<int8_t>(in.u8()) % 3, dir = static_cast<int8_t>(in.u8()) % 3;
  const int32_t index = static_cast<int8_t>(in.u8()) % 2;
  const bool bus = (type == kAudio) && index == 0 && (dir == kInput || dir == kOutput);
  switch (in.u8() % 8) {
    case 0:
      FUZZ_CHECK(x.c->vtbl->getBusCount(x.c, type, dir) == (type == kAudio && (dir == kInput || dir == kOutput)));
      break;
    case 1: {
      BusInfo info;
      // Filled with a pattern first, so a field the component fails to set does not pass by luck.
      std::memset(&info, 0xAB, sizeof info);
      FUZZ_CHECK(x.c->vtbl->getBusInfo(x.c, type, dir, index, &info) == (bus ? kResultOk : kInvalidArgument));
      if (bus) FUZZ_CHECK(info.channelCount == 1 && info.direction == dir && info.mediaType == kAudio);
      break;
    }
    case 2: {
      SpeakerArrangement a = 12345;
      const bool ok = index == 0 && (dir == kInput || dir == kOutput);
      FUZZ_CHECK(x.p->vtbl->getBusArrangement(x.p, dir, index, &a) == (ok ? kResultOk : kInvalidArgument));
      // On refusal the caller's value must stay untouched.
      FUZZ_CHECK(a == (ok ? kMono : 12345));
      break;
    }
    case 3:
      FUZZ_CHECK(x.p->vtbl->canProcessSampleSize(x.p, type) == (type == kSample32 ? kResultOk : kNotImplemented));
      break;
    case 4:
      FUZZ_CHECK(x.p->vtbl->getLatencySamples(x.p) == 0 && x.p->vtbl->getTailSamples(x.p) == 0);
      FUZZ_CHECK(x.r->vtbl->getProcessContextRequirements(x.r) == 0);
      break;
    case 5: {
      char cid[16];
      FUZZ_CHECK(x.c->vtbl->getControllerClassId(x.c, nullptr) == kResultFalse);
      FUZZ_CHECK(x.c->vtbl->getControllerClassId(x.c, cid) == kResultOk);
      break;
    }
    case 6: {
      RoutingInfo a{}, b{};
      FUZZ_CHECK(x.c->vtbl->setIoMode(x.c, type) == kNotImplemented);
      FUZZ_CHECK(x.c->vtbl->getRoutingInfo(x.c, &a, &b) == kNotImplemented);
      break;
    }
    default: FUZZ_CHECK(x.p->vtbl->setProcessing(x.p, static_cast<TBool>(in.u8())) == kNotImplemented); break;
  }
  (void)m;
}

}  // namespace

// Takes the three faces, initializes once, then plays up to 64 calls from the input. The
// references are given back at the end whatever state those calls left behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  Component x{fuzzCreateComponent(), nullptr, nullptr};
  if (!x.c) return 0;
  Model m;
  x.p = fuzzProcessorOf(x.c);
  void* obj = nullptr;
  FUZZ_CHECK(x.c->vtbl->unknown.queryInterface(x.c, reinterpret_cast<const char*>(iidIProcessContextRequirements.bytes),
                                               &obj) == kResultOk);
  x.r = static_cast<IProcessContextRequirements*>(obj);
  m.refs = 3;  // the host's, and one for each further face it keeps
  // Hosts initialize first; everything after that is up to the input.
  FUZZ_CHECK(x.c->vtbl->base.initialize(x.c, fuzzHostContext()) == kResultOk);
  m.initialized = true;
  m.shared = defaults;

  for (int step = 0; step < 64 && !in.empty(); ++step) {
    switch (in.u8() % 12) {
      case 0: {
        FUnknown* context = in.flag() ? fuzzHostContext() : nullptr;
        const tresult r = x.c->vtbl->base.initialize(x.c, context);
        FUZZ_CHECK(r == (m.initialized ? kResultFalse : kResultOk));
        if (r == kResultOk) {
          // A null context is answered with kResultOk but does not count as initialized, so the
          // next initialize must succeed as well. The values and bus states are reset in both
          // cases.
          m.initialized = context != nullptr;
          m.inputActive = m.outputActive = 0;
          m.ready = false;
          m.nan = {};
          m.shared = defaults;
        }
        break;
      }
      case 1:
        // Terminate must succeed even when repeated or called before a new initialize. The model
        // keeps the parameter values and readiness through it.
        FUZZ_CHECK(x.c->vtbl->base.terminate(x.c) == kResultOk);
        m.initialized = false;
        break;
      case 2: {
        const uint8_t k = in.u8();
        ProcessSetup setup{kRealtime, kSample32, 2048, k < 14 ? rates[k] : in.f64()};
        const tresult r = x.p->vtbl->setupProcessing(x.p, &setup);
        FUZZ_CHECK(r == kResultOk || (r == kInvalidArgument && !sheet::acceptedRate(setup.sampleRate)));
        // Kept for the next activation; the rate now in use stays judged by activeRateSound.
        if (r == kResultOk) m.rate = static_cast<float>(setup.sampleRate);
        break;
      }
      case 3: {
        const int32_t type = in.u8() % 3, dir = in.u8() % 3, index = static_cast<int8_t>(in.u8()) % 2;
        const TBool state = in.u8();
        const bool ok = type == kAudio && index == 0 && (dir == kInput || dir == kOutput);
        FUZZ_CHECK(x.c->vtbl->activateBus(x.c, type, dir, index, state) == (ok ? kResultOk : kInvalidArgument));
        if (ok) (dir == kInput ? m.inputActive : m.outputActive) = state;
        break;
      }
      case 4: {
        const TBool state = in.u8() % 3;
        FUZZ_CHECK(x.c->vtbl->setActive(x.c, state) == kResultOk);
        if (state) {
          // A zero state skips this, so blocks after setActive(0) are expected to behave as they
          // did before it.
          m.ready = m.inputActive && m.outputActive;
          m.activeRateSound = m.rate && soundRate(*m.rate);
        }
        break;
      }
      case 5:
      // Two of the twelve numbers lead here, so blocks come up twice as often as most other calls.
      case 11: opProcess(in, x, m); break;
      case 6: {
        MemoryStream stream;
        const uint8_t limit = in.u8();
        // A stream that cannot take all 24 bytes must make getState fail; limits from 24 up leave
        // it unrestricted.
        if (limit < 24) stream.writeLimit = limit;
        const tresult r = x.c->vtbl->getState(x.c, stream.stream());
        FUZZ_CHECK(r == (limit < 24 ? kResultFalse : kResultOk));
        if (r == kResultOk) {
          checkSaved(m, stream.data);
          m.lastSaved = stream.data;
        }
        break;
      }
      case 7: opSetState(in, x, m); break;
      case 8: {
        const int32_t counts[] = {1, 0, 2, -1};
        const int32_t ins = counts[in.u8() % 4], outs = counts[in.u8() % 4];
        SpeakerArrangement a[2] = {in.oneOf(arrangements), in.oneOf(arrangements)};
        SpeakerArrangement b[2] = {in.oneOf(arrangements), in.oneOf(arrangements)};
        // A negative count is judged before anything else, and one mono bus each way is the sole
        // layout accepted. With counts of 1 and 1, stereo on either side gives kResultFalse.
        const tresult want = ins < 0 || outs < 0                                       ? kInvalidArgument
                             : ins == 1 && outs == 1 && a[0] == kMono && b[0] == kMono ? kResultOk
                                                                                       : kResultFalse;
        FUZZ_CHECK(x.p->vtbl->setBusArrangements(x.p, ins > 0 ? a : nullptr, ins, outs > 0 ? b : nullptr, outs) ==
                   want);
        break;
      }
      case 9: opQueryInterface(in, x, m); break;
      default: opQueries(in, x, m); break;
    }
  }

  // The counts fall 2, 1, 0 because opQueryInterface gives back what it takes. The component may
  // still be active or initialized here.
  FUZZ_CHECK(x.r->vtbl->unknown.release(x.r) == 2);
  FUZZ_CHECK(x.p->vtbl->unknown.release(x.p) == 1);
  FUZZ_CHECK(x.c->vtbl->unknown.release(x.c) == 0);
  fuzzCheckContext();
  return 0;
}
