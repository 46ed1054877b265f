/*
 * Gives fuzz targets one plug-in module per process and helpers that call and check it. Object
 * creation, symbol lookup and the factory all go through loaded, which opens the bundle on first
 * use and aborts if that fails. The state helpers run the module against a local stream, and a
 * broken check ends in fuzzFail, whose abort makes libFuzzer report the input.
 */
#include "tests/fuzz/fuzz_support.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/hostkit/build_bundle.h"
#include "tools/hostkit/plugin_host.h"

using namespace vst3;

double FuzzInput::f64() { return std::bit_cast<double>(u64()); }
float FuzzInput::f32() { return std::bit_cast<float>(u32()); }

void fuzzFail(const char* file, int line, const char* what, const char* detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s %s\n", file, line, what, detail);
  std::fflush(stderr);
  std::abort();
}

// Two NaNs match whatever their payloads, but 0.0 and -0.0 differ.
bool sameBits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

namespace {

// Entered once and never exited: the process ends instead.
HostedModule& loaded() {
  // The object stays on the heap with no owner, so no static destructor unloads the module while
  // the process exits.
  static HostedModule& module = *new HostedModule;
  if (!module.factory()) {
    std::string error;
    if (!module.open(bundlePath(), &error)) {
      std::fprintf(stderr, "fuzz: %s\n", error.c_str());
      std::abort();
    }
  }
  return module;
}

void* create(const Uid& cid, const Uid& iid, const char* what) {
  void* obj = nullptr;
  if (createInstance(fuzzFactory(), cid, iid, &obj) != kResultOk) obj = nullptr;
  static bool told[2] = {false, false};
  // Compares addresses, not contents, so it relies on callers passing the sheet's own cid: the
  // controller uses slot 1, anything else slot 0, and each kind is reported once.
  bool& t = told[&cid == &sheet::controllerClass.cid];
  if (!obj && !t) {
    t = true;
    std::fprintf(stderr, "fuzz: the module creates no %s yet; inputs are skipped\n", what);
  }
  return obj;
}

}  // namespace

// The module is loaded before the first input, so that libFuzzer counts its
// coverage from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  loaded();
  return 0;
}

IPluginFactory* fuzzFactory() { return loaded().factory(); }

void* fuzzSymbol(const char* name) { return moduleSymbol(loaded().loaded(), name); }

IComponent* fuzzCreateComponent() {
  return static_cast<IComponent*>(create(sheet::componentClass.cid, iidIComponent, "component"));
}

IEditController* fuzzCreateController() {
  return static_cast<IEditController*>(create(sheet::controllerClass.cid, iidIEditController, "controller"));
}

// The pointer carries the reference that queryInterface added, so the caller releases it apart
// from the component.
IAudioProcessor* fuzzProcessorOf(IComponent* component) {
  void* obj = nullptr;
  const tresult r = component->vtbl->unknown.queryInterface(component, uidChars(iidIAudioProcessor), &obj);
  FUZZ_CHECK(r == kResultOk && obj != nullptr);
  return static_cast<IAudioProcessor*>(obj);
}

FUnknown* fuzzHostContext() { return sharedHostContext().unknown(); }

void fuzzCheckContext() { FUZZ_CHECK(sharedHostContext().calls == 0, "the module called its host context"); }

// The stream is a local, so a reference the module kept would dangle; the count must be back at 1.
// The bytes are handed over even when getState fails.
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
