// Loads the Linux module the way a host on an older system does and checks
// that it behaves there as here: dlopen, the entry, the factory, a controller
// and a component, one block of audio per setting, compared bit for bit with
// the reference impulse responses. Built by the older system's own compiler,
// so it uses only the C library, dlopen and the interface layer's headers.
// Usage: loader MODULE_FILE [EXPECTED_GLIBC_VERSION]
// Ends with "loader: N passed, N failed"; exits non-zero on any failure.
#include <dlfcn.h>
#include <gnu/libc-version.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vst3/vst3.h"

using namespace vst3;

namespace {

int passed = 0;
int failed = 0;

bool check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  (ok ? passed : failed) += 1;
  return ok;
}

// The bits of a value as another type of the same size (std::bit_cast is newer than g++ 10).
template <class To, class From>
To bitCast(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

const char* iid(const Uid& id) { return reinterpret_cast<const char*>(id.bytes); }

// A fixed-capacity stream, enough for the plug-in's state.
struct Stream {
  IBStream face;
  unsigned char bytes[64];
  int64 size;
  int64 position;
};
Stream* streamOf(IBStream* s) { return reinterpret_cast<Stream*>(s); }
tresult streamQuery(IBStream*, const char*, void** obj) {
  *obj = nullptr;
  return kNoInterface;
}
uint32 streamRef(IBStream*) { return 1; }
tresult streamRead(IBStream* s, void* buffer, int32 count, int32* done) {
  Stream* m = streamOf(s);
  int64 n = m->size - m->position;
  if (n > count) n = count;
  if (n < 0) n = 0;
  std::memcpy(buffer, m->bytes + m->position, static_cast<size_t>(n));
  m->position += n;
  if (done) *done = static_cast<int32>(n);
  return kResultOk;
}
tresult streamWrite(IBStream* s, void* buffer, int32 count, int32* done) {
  Stream* m = streamOf(s);
  if (count < 0 || m->position + count > static_cast<int64>(sizeof m->bytes)) return kResultFalse;
  std::memcpy(m->bytes + m->position, buffer, static_cast<size_t>(count));
  m->position += count;
  if (m->position > m->size) m->size = m->position;
  if (done) *done = count;
  return kResultOk;
}
tresult streamSeek(IBStream* s, int64 pos, int32 mode, int64* result) {
  Stream* m = streamOf(s);
  const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? m->position : m->size;
  if (base + pos < 0 || base + pos > m->size) return kResultFalse;
  m->position = base + pos;
  if (result) *result = m->position;
  return kResultOk;
}
tresult streamTell(IBStream* s, int64* pos) {
  *pos = streamOf(s)->position;
  return kResultOk;
}
const IBStreamVtbl streamVtbl = {{streamQuery, streamRef, streamRef}, streamRead, streamWrite, streamSeek, streamTell};

// The host context: only a mark for initialize, never called.
tresult contextQuery(FUnknown*, const char*, void** obj) {
  *obj = nullptr;
  return kNoInterface;
}
uint32 contextRef(FUnknown*) { return 1; }
const FUnknownVtbl contextVtbl = {{contextQuery, contextRef, contextRef}};
FUnknown hostContext = {&contextVtbl};

constexpr ParamID kCutoff = 0x6a566fcd;
// Cutoff's default, normalized (0.5663233347786729), and as a plain value (999.9999999999999).
constexpr uint64_t kCutoffDefaultBits = 0x3FE21F521D3AC100u;
constexpr uint64_t kCutoffDefaultPlainBits = 0x408F3FFFFFFFFFFFu;

// Settings given as the component's 24-byte state (plain values in position
// order: Cutoff, Q, Input, Lowpass, Bandpass, Highpass), or none for the
// defaults, with the first samples of their impulse responses at 48000 Hz.
struct ImpulseCase {
  const char* name;
  bool hasState;
  uint32_t state[6];
  uint32_t response[5];
  int count;
};
constexpr ImpulseCase kImpulseCases[] = {
    {"defaults: impulse response bits", false, {}, {0x3F7FFFF8, 0xB5600000, 0xB59486A7, 0xB5AE6836}, 4},
    {"lowpass 1000 Hz Q 0.7071: impulse response bits",
     true,
     {0x447A0000, 0x3F350481, 0x00000000, 0x3F800000, 0x00000000, 0x00000000},
     {0x3B7F1232, 0x3C735548, 0x3CE24F61, 0x3D1AE607, 0x3D3B3243},
     5},
};

// The controller's conversions go through the C library's exp and log.
void checkController(IPluginFactory* factory, const char* cid) {
  void* obj = nullptr;
  if (!check(factory->vtbl->createInstance(factory, cid, iid(iidIEditController), &obj) == kResultOk && obj,
             "controller: created"))
    return;
  auto* c = static_cast<IEditController*>(obj);
  check(c->vtbl->base.initialize(c, &hostContext) == kResultOk, "controller: initialize");
  check(c->vtbl->getParameterCount(c) == 6, "controller: six parameters");
  ParameterInfo info{};
  check(c->vtbl->getParameterInfo(c, 0, &info) == kResultOk && info.id == kCutoff &&
            bitCast<uint64_t>(info.defaultNormalizedValue) == kCutoffDefaultBits,
        "controller: cutoff's default normalized value bits");
  check(bitCast<uint64_t>(c->vtbl->normalizedParamToPlain(c, kCutoff, bitCast<double>(kCutoffDefaultBits))) ==
            kCutoffDefaultPlainBits,
        "controller: cutoff to plain (exp) bits");
  check(bitCast<uint64_t>(c->vtbl->plainParamToNormalized(c, kCutoff, 1000.0)) == kCutoffDefaultBits,
        "controller: cutoff to normalized (log) bits");
  String128 text{};
  const char16 expected[] = u"999.99";
  check(c->vtbl->getParamStringByValue(c, kCutoff, bitCast<double>(kCutoffDefaultBits), text) == kResultOk &&
            std::memcmp(text, expected, sizeof expected) == 0,
        "controller: cutoff's default as text");
  check(c->vtbl->base.terminate(c) == kResultOk, "controller: terminate");
  c->vtbl->unknown.release(c);
}

void checkImpulse(IPluginFactory* factory, const char* cid, const ImpulseCase& t) {
  void* obj = nullptr;
  if (factory->vtbl->createInstance(factory, cid, iid(iidIComponent), &obj) != kResultOk || !obj) {
    check(false, t.name);
    return;
  }
  auto* comp = static_cast<IComponent*>(obj);
  bool ok = comp->vtbl->base.initialize(comp, &hostContext) == kResultOk;
  if (t.hasState) {
    Stream s{&streamVtbl, {}, 0, 0};
    for (int k = 0; k < 6; ++k)
      for (int b = 0; b < 4; ++b) s.bytes[4 * k + b] = static_cast<unsigned char>(t.state[k] >> (8 * b));
    s.size = 24;
    ok = ok && comp->vtbl->setState(comp, &s.face) == kResultOk;
  }
  void* p = nullptr;
  ok = ok && comp->vtbl->unknown.queryInterface(comp, iid(iidIAudioProcessor), &p) == kResultOk;
  auto* proc = static_cast<IAudioProcessor*>(p);
  float in[64] = {1.0f};
  float out[64] = {};
  if (ok) {
    ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
    float* inPtr = in;
    float* outPtr = out;
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = 1;
    inBus.channelBuffers32 = &inPtr;
    outBus.channelBuffers32 = &outPtr;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 64;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    // The host's usual sequence; setProcessing's result says only whether the plug-in cares.
    ok = proc->vtbl->setupProcessing(proc, &setup) == kResultOk &&
         comp->vtbl->activateBus(comp, kAudio, kInput, 0, 1) == kResultOk &&
         comp->vtbl->activateBus(comp, kAudio, kOutput, 0, 1) == kResultOk &&
         comp->vtbl->setActive(comp, 1) == kResultOk;
    proc->vtbl->setProcessing(proc, 1);
    ok = ok && proc->vtbl->process(proc, &data) == kResultOk;
    if (!ok) std::printf("     the set-up or the process call failed\n");
    proc->vtbl->setProcessing(proc, 0);
    comp->vtbl->setActive(comp, 0);
    proc->vtbl->unknown.release(proc);
  }
  for (int n = 0; ok && n < t.count; ++n) {
    if (bitCast<uint32_t>(out[n]) != t.response[n]) {
      std::printf("     sample %d: 0x%08X, expected 0x%08X (%.9g)\n", n, bitCast<uint32_t>(out[n]), t.response[n],
                  static_cast<double>(bitCast<float>(t.response[n])));
      ok = false;
    }
  }
  check(ok, t.name);
  comp->vtbl->base.terminate(comp);
  comp->vtbl->unknown.release(comp);
}

// Creates the component of the factory's first class, finds its controller's
// class through it and checks both.
void checkFactory(IPluginFactory* factory) {
  PClassInfo info{};
  if (!check(factory->vtbl->countClasses(factory) >= 1 && factory->vtbl->getClassInfo(factory, 0, &info) == kResultOk,
             "factory: class info"))
    return;
  void* obj = nullptr;
  char controllerCid[16] = {};
  const bool created = factory->vtbl->createInstance(factory, info.cid, iid(iidIComponent), &obj) == kResultOk && obj;
  if (!check(created, "component: created")) return;
  auto* comp = static_cast<IComponent*>(obj);
  check(comp->vtbl->getControllerClassId(comp, controllerCid) == kResultOk, "component: controller class");
  comp->vtbl->unknown.release(comp);
  checkController(factory, controllerCid);
  for (const ImpulseCase& t : kImpulseCases) checkImpulse(factory, info.cid, t);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MODULE_FILE [EXPECTED_GLIBC_VERSION]\n", argv[0]);
    return 2;
  }
  std::printf("C library: glibc %s\n", gnu_get_libc_version());
  if (argc > 2) check(std::strcmp(gnu_get_libc_version(), argv[2]) == 0, "the expected C library version");

  void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!check(handle != nullptr, "module: dlopen")) {
    std::printf("     %s\n", dlerror());
  } else {
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    if (check(entry && moduleExit && getFactory, "module: entry points") &&
        check(entry(handle), "module: ModuleEntry")) {
      IPluginFactory* factory = getFactory();
      if (check(factory != nullptr, "module: factory")) {
        checkFactory(factory);
        factory->vtbl->unknown.release(factory);
      }
      moduleExit();
    }
    dlclose(handle);
  }
  std::printf("loader: %d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
