// The LV2 library's entry points with the input as the host's decisions: the
// sample rate, connections of any port index (past the last included) to
// control values, other memory or null, any control values (NaN, infinities,
// huge and denormal ones), audio buffers exactly as long as each block (in
// place, or either left out), any block size, and activate, deactivate, run
// and re-creation in any order. Checked: a rate is refused exactly when the
// component refuses it, run restores the floating-point mode, leaves its input
// unwritten (unless in place), writes silence while inactive, and touches no
// buffer in a run of 0 frames.
#include <lv2/core/lv2.h>

#include <dlfcn.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/common/fp_register.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const double rates[] = {48000, 44100, 96000, 1, 1e38, 0, -48000, NAN, INFINITY, 0.5, 1.0000001e38, 5e-324};
const float values[] = {NAN,   -NAN,  kInf,     -kInf,  1e38f,  -1e38f, 1e-40f, -1e-45f, 0.0f,    -0.0f,
                        20.0f, 2e4f,  19.9999f, 20001.f, 0.5f,   10.0f,  -1.0f,  1.0f,    1.00001f, 1000.0f};
const uint32_t ports[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255, 0x7FFFFFFF, 0xFFFFFFFF};
const uint32_t blockSizes[] = {0, 1, 2, 3, 63, 64, 65, 511, 512, 4096, 8192};
const uint32_t kFpKept = kFpFlushModes | kFpRoundingField;
constexpr int kPorts = 8;

using Entry = const LV2_Descriptor* (*)(uint32_t);

const LV2_Descriptor* descriptor() {
  static const LV2_Descriptor* d = [] {
    const std::string path = std::string(QF_LV2_BUNDLE_DIR) + "/quillfilter.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    FUZZ_CHECK(library, dlerror());
    auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2_descriptor"));
    FUZZ_CHECK(entry, "no lv2_descriptor");
    FUZZ_CHECK(entry(1) == nullptr);
    return entry(0);
  }();
  return d;
}

float sample(uint32_t* seed, bool specials) {
  *seed = *seed * 1664525u + 1013904223u;
  if (specials && (*seed >> 28) == 0) {
    const float odd[] = {NAN, kInf, -kInf, 1e-40f, 3e38f, -0.0f, 1e30f, -1e-45f};
    return odd[(*seed >> 8) & 7];
  }
  return static_cast<float>(static_cast<int32_t>(*seed)) / 2147483648.0f;
}

// One instance and the memory the host keeps connected to it.
struct Host {
  LV2_Handle handle = nullptr;
  bool active = false;
  float controls[kPorts] = {};  // by port index; the audio slots serve as odd control memory
  float stray[4] = {};
};

bool create(FuzzInput& in, Host* host) {
  const LV2_Descriptor* d = descriptor();
  const uint8_t choice = in.u8();
  const double rate = choice < std::size(rates) ? rates[choice] : in.f64();
  const LV2_Feature* const features[] = {nullptr};
  host->handle = d->instantiate(d, rate, QF_LV2_BUNDLE_DIR "/", features);
  host->active = false;
  FUZZ_CHECK((host->handle != nullptr) == sheet::acceptedRate(rate), "rate refused or taken wrongly");
  if (!host->handle) return false;
  // Most hosts connect every control port before anything else.
  if (!(choice & 0x80))
    for (uint32_t port = 2; port < kPorts; ++port) d->connect_port(host->handle, port, &host->controls[port]);
  return true;
}

void destroy(Host* host) {
  const LV2_Descriptor* d = descriptor();
  if (host->active) d->deactivate(host->handle);
  d->cleanup(host->handle);
  host->handle = nullptr;
}

void connect(FuzzInput& in, Host* host) {
  const uint8_t choice = in.u8();
  const uint32_t port = choice < std::size(ports) * 16 ? ports[choice % std::size(ports)] : in.u32();
  void* target = nullptr;
  switch (in.pick(4)) {
    case 0: target = port < kPorts ? &host->controls[port] : &host->stray[0]; break;
    case 1: target = &host->stray[in.pick(4)]; break;
    case 2: target = nullptr; break;
    default: target = &host->controls[in.pick(kPorts)]; break;
  }
  // Audio ports are connected afresh before each run; a control pointer there
  // would outlive nothing here, but the host would have to keep it connected.
  if (port < 2) return;
  descriptor()->connect_port(host->handle, port, target);
}

void setValue(FuzzInput& in, Host* host) {
  const uint8_t choice = in.u8();
  float* slot = choice & 0x80 ? &host->stray[choice & 3] : &host->controls[2 + (choice % 6)];
  const uint8_t which = in.u8();
  *slot = which < std::size(values) ? values[which] : in.f32();
}

void run(FuzzInput& in, Host* host, bool checkFpMode) {
  const uint8_t choice = in.u8();
  const uint32_t frames = choice < std::size(blockSizes) * 16 ? blockSizes[choice % std::size(blockSizes)]
                                                               : in.u16() % 8193;
  const uint8_t layout = in.u8();
  const size_t n = frames;
  // Exactly as long as the block, so the sanitizers see any access past it.
  float* input = static_cast<float*>(std::malloc(sizeof(float) * (n ? n : 1)));
  float* output = static_cast<float*>(std::malloc(sizeof(float) * (n ? n : 1)));
  FUZZ_CHECK(input && output);
  uint32_t seed = layout;
  for (size_t i = 0; i < n; ++i) input[i] = sample(&seed, layout & 64);
  constexpr uint32_t kSentinel = 0x7fc12345u;  // a NaN no filter produces
  for (size_t i = 0; i < n; ++i) std::memcpy(&output[i], &kSentinel, 4);
  const std::vector<float> inputCopy(input, input + n);

  const bool inPlace = layout & 1;
  float* in0 = layout & 2 ? nullptr : input;
  float* out0 = layout & 4 ? nullptr : inPlace ? in0 : output;
  const LV2_Descriptor* d = descriptor();
  d->connect_port(host->handle, 0, in0);
  d->connect_port(host->handle, 1, out0);

  uint32_t fpBefore = fpRegisterRead() & ~kFpKept;
  for (size_t k = 0; k < std::size(kFpFlushModeParts); ++k)
    if (layout & (8 << k)) fpBefore |= kFpFlushModeParts[k];
  fpRegisterWrite(fpBefore);
  d->run(host->handle, frames);
  if (checkFpMode) FUZZ_CHECK((fpRegisterRead() & kFpKept) == (fpBefore & kFpKept), "floating-point mode not restored");

  if (!inPlace || !out0)
    FUZZ_CHECK(n == 0 || std::memcmp(inputCopy.data(), input, n * sizeof(float)) == 0, "input buffer written");
  if (!host->active && out0)
    for (size_t i = 0; i < n; ++i) FUZZ_CHECK(std::bit_cast<uint32_t>(out0[i]) == 0, "no silence while inactive");
  if (out0 && !inPlace && in0 && host->active) {
    for (size_t i = 0; i < n; ++i) FUZZ_CHECK(std::bit_cast<uint32_t>(out0[i]) != kSentinel, "output not written");
  }
  // Neither buffer stays connected past the run, as a host reuses them.
  d->connect_port(host->handle, 0, nullptr);
  d->connect_port(host->handle, 1, nullptr);
  std::free(input);
  std::free(output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Valgrind keeps no flush-to-zero or denormals-are-zero mode to restore.
  static const bool checkFpMode = !std::getenv("QF_FUZZ_NO_MXCSR");
  const uint32_t fpAtStart = fpRegisterRead();
  FuzzInput in(data, size);
  Host host;
  if (!create(in, &host)) return 0;
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    const LV2_Descriptor* d = descriptor();
    switch (in.pick(8)) {
      case 0: connect(in, &host); break;
      case 1: setValue(in, &host); break;
      case 2:
        d->activate(host.handle);
        host.active = true;
        break;
      case 3:
        d->deactivate(host.handle);
        host.active = false;
        break;
      case 4:
        // Another instance at another rate, as a host re-creates a plug-in.
        destroy(&host);
        if (!create(in, &host)) {
          fpRegisterWrite(fpAtStart);
          return 0;
        }
        break;
      default: run(in, &host, checkFpMode); break;
    }
  }
  destroy(&host);
  fpRegisterWrite(fpAtStart);
  return 0;
}
