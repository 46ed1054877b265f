#include "tests/fuzz/fuzz_support.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/module_loader.h"

using namespace vst3;

double FuzzInput::f64() { return std::bit_cast<double>(u64()); }
float FuzzInput::f32() { return std::bit_cast<float>(u32()); }

void fuzzFail(const char* file, int line, const char* what, const char* detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s %s\n", file, line, what, detail);
  std::fflush(stderr);
  std::abort();
}

const ParamFacts fuzzParams[6] = {
    {0x6a566fcd, 20.0, 20000.0, 1000.0}, {0x71, 0.5, 10.0, 0.5},     {0x691a45, -1.0, 1.0, 1.0},
    {0x6c1b04, -1.0, 1.0, 0.0},          {0x62188e, -1.0, 1.0, 0.0}, {0x681a08, -1.0, 1.0, 0.0},
};

double fuzzAdjust(int k, double v) {
  if (fuzzParams[k].min > v) return fuzzParams[k].min;
  if (fuzzParams[k].max < v) return fuzzParams[k].max;
  return v;
}
float fuzzAdjustFloat(int k, float v) { return static_cast<float>(fuzzAdjust(k, v)); }

bool sameBits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool usableRate(double rate) { return rate >= 1.0 && rate <= 1e38; }

namespace {

const Uid componentCid = uidFromWords(0x178C2721, 0x95E6EEA8, 0x716FBEB2, 0x99CBB687);
const Uid controllerCid = uidFromWords(0x37749A4D, 0x4AA41574, 0x17EA4DAF, 0x6C935C59);

LoadedModule& loaded() {
  static LoadedModule module;
  static bool done = false;
  if (!done) {
    done = true;
    const std::string path = bundleModulePath(bundlePath());
    if (!moduleLoad(path, &module)) {
      std::fprintf(stderr, "fuzz: cannot load %s\n", path.c_str());
      std::abort();
    }
    if (module.moduleEntry && !module.moduleEntry(nullptr)) {
      std::fprintf(stderr, "fuzz: module entry failed\n");
      std::abort();
    }
  }
  return module;
}

void* create(const Uid& cid, const Uid& iid, const char* what) {
  IPluginFactory* f = fuzzFactory();
  void* obj = nullptr;
  if (f->vtbl->createInstance(f, reinterpret_cast<const char*>(cid.bytes), reinterpret_cast<const char*>(iid.bytes),
                              &obj) != kResultOk)
    obj = nullptr;
  static bool told[2] = {false, false};
  bool& t = told[&cid == &controllerCid];
  if (!obj && !t) {
    t = true;
    std::fprintf(stderr, "fuzz: the module creates no %s yet; inputs are skipped\n", what);
  }
  return obj;
}

tresult contextQueryInterface(FUnknown*, const char*, void** obj) {
  *obj = nullptr;
  return kNoInterface;
}
uint32 contextAddRef(FUnknown*) { return 1; }
uint32 contextRelease(FUnknown*) { return 1; }
const FUnknownVtbl contextVtbl = {{contextQueryInterface, contextAddRef, contextRelease}};
FUnknown context = {&contextVtbl};

}  // namespace

// The module is loaded before the first input, so that libFuzzer counts its
// coverage from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  loaded();
  return 0;
}

IPluginFactory* fuzzFactory() {
  IPluginFactory* f = loaded().getPluginFactory();
  if (!f) {
    std::fprintf(stderr, "fuzz: GetPluginFactory gave none\n");
    std::abort();
  }
  return f;
}

void* fuzzSymbol(const char* name) { return moduleSymbol(loaded(), name); }

IComponent* fuzzCreateComponent() { return static_cast<IComponent*>(create(componentCid, iidIComponent, "component")); }

IEditController* fuzzCreateController() {
  return static_cast<IEditController*>(create(controllerCid, iidIEditController, "controller"));
}

IAudioProcessor* fuzzProcessorOf(IComponent* component) {
  void* obj = nullptr;
  const tresult r =
      component->vtbl->unknown.queryInterface(component, reinterpret_cast<const char*>(iidIAudioProcessor.bytes), &obj);
  FUZZ_CHECK(r == kResultOk && obj != nullptr);
  return static_cast<IAudioProcessor*>(obj);
}

FUnknown* fuzzHostContext() { return &context; }

tresult fuzzGetState(IComponent* component, std::vector<unsigned char>* bytes) {
  MemoryStream stream;
  const tresult r = component->vtbl->getState(component, stream.stream());
  FUZZ_CHECK(stream.refCount == 1, "getState kept a reference on the stream");
  *bytes = stream.data;
  return r;
}

tresult fuzzSetState(IComponent* component, const std::vector<unsigned char>& bytes) {
  MemoryStream stream(bytes);
  const tresult r = component->vtbl->setState(component, stream.stream());
  FUZZ_CHECK(stream.refCount == 1, "setState kept a reference on the stream");
  return r;
}

std::vector<unsigned char> fuzzStateBytes(const float values[6]) {
  std::vector<unsigned char> bytes(24);
  for (int k = 0; k < 6; ++k) {
    const uint32_t bits = std::bit_cast<uint32_t>(values[k]);
    for (int b = 0; b < 4; ++b) bytes[4 * k + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
  return bytes;
}

void fuzzStateValues(const unsigned char* bytes, float values[6]) {
  for (int k = 0; k < 6; ++k) {
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(bytes[4 * k + b]) << (8 * b);
    values[k] = std::bit_cast<float>(bits);
  }
}
