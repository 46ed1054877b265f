/*
 * Drives a plug-in as a host would, from loading its module to processing audio and saving state.
 * HostedModule::open yields a factory, from which HostedComponent and HostedController create
 * their objects; these must be destroyed before the module is closed, since their code lives in
 * it. Flags record which steps have been taken, and close and the destructors undo just those. A
 * failing create writes a message and may leave its object partly set up, for the destructor to
 * unwind.
 */
#include "tools/hostkit/plugin_host.h"

#include <cstring>
#include <filesystem>

#include "tools/hostkit/memory_stream.h"
#include "tools/hostkit/mono_block.h"

using namespace vst3;

std::string resultName(tresult result) {
  if (result == kResultOk) return "kResultOk";
  if (result == kResultFalse) return "kResultFalse";
  if (result == kNoInterface) return "kNoInterface";
  if (result == kInvalidArgument) return "kInvalidArgument";
  if (result == kNotImplemented) return "kNotImplemented";
  if (result == kInternalError) return "kInternalError";
  if (result == kNotInitialized) return "kNotInitialized";
  if (result == kOutOfMemory) return "kOutOfMemory";
  return "result " + std::to_string(result);
}

namespace {

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

// On success obj holds a reference that the caller must release.
tresult createInstance(IPluginFactory* factory, const Uid& cid, const Uid& iid, void** obj) {
  return factory->vtbl->createInstance(factory, uidChars(cid), uidChars(iid), obj);
}

std::string utf8FromUtf16(const char16* text, int units) {
  std::string out;
  for (int i = 0; i < units && text[i] != 0; ++i) {
    uint32_t c = text[i];
    // The bound is tested before the second unit is read. The pair D83D DE00 gives 10000 + F400 +
    // 200 = 1F600 in hexadecimal, and the extra ++i steps over its second half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    // The branches give one to four bytes: the lead byte carries the top bits and the later bytes
    // six bits apiece, so 20AC becomes E2 82 AC.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// ---- module ----

bool HostedModule::open(const std::string& bundle, std::string* error) {
  close();
  std::error_code ec;
  if (!std::filesystem::exists(bundle, ec)) return fail(error, "no bundle folder " + bundle);
  const std::string path = bundleModulePath(bundle);
  if (!moduleLoad(path, &module_)) {
    // The library may be open although loading failed, so it is closed here.
    moduleUnload(&module_);
    return fail(error, "cannot load the module " + path + " (missing, or without GetPluginFactory)");
  }
  if (module_.moduleEntry) {
    if (!module_.moduleEntry(module_.handle)) {
      // A refused entry leaves entered_ false, so the module's exit function is not run.
      moduleUnload(&module_);
      return fail(error, "the module's entry function refused to start");
    }
    entered_ = true;
  }
  factory_ = module_.getPluginFactory();
  if (!factory_) {
    // close also runs the exit function if the entry function had succeeded.
    close();
    return fail(error, "GetPluginFactory returned no factory");
  }
  return true;
}

void HostedModule::close() {
  // The order matters: the factory's release and the exit function are code inside the library, so
  // both must run before it is unloaded.
  if (factory_) factory_->vtbl->unknown.release(factory_);
  factory_ = nullptr;
  if (entered_ && module_.moduleExit) module_.moduleExit();
  entered_ = false;
  moduleUnload(&module_);
}

bool HostedModule::classId(const char* category, Uid* cid) const {
  if (!factory_) return false;
  const int32 count = factory_->vtbl->countClasses(factory_);
  for (int32 i = 0; i < count; ++i) {
    PClassInfo info{};
    // An entry the factory fails to describe is passed over. The comparison below is bounded by
    // the field's size, so a category that fills it without a terminator is not overrun.
    if (factory_->vtbl->getClassInfo(factory_, i, &info) != kResultOk) continue;
    if (std::strncmp(info.category, category, sizeof info.category) != 0) continue;
    std::memcpy(cid->bytes, info.cid, 16);
    return true;
  }
  return false;
}

// ---- component ----

bool HostedComponent::open(IPluginFactory* factory, const Uid& cid, std::string* error) {
  void* obj = nullptr;
  tresult r = createInstance(factory, cid, iidIComponent, &obj);
  if (r != kResultOk || !obj) return fail(error, "the factory refused to create the component (" + resultName(r) + ")");
  // Stored at once so that the destructor releases it if the query for IAudioProcessor fails.
  component_ = static_cast<IComponent*>(obj);
  obj = nullptr;
  r = component_->vtbl->unknown.queryInterface(component_, uidChars(iidIAudioProcessor), &obj);
  if (r != kResultOk || !obj) return fail(error, "the component has no IAudioProcessor (" + resultName(r) + ")");
  processor_ = static_cast<IAudioProcessor*>(obj);
  return true;
}

tresult HostedComponent::initialize(FUnknown* context) {
  const tresult r = component_->vtbl->base.initialize(component_, context);
  // Once set, the flag survives a later refusal, because terminate is still owed for the first
  // success.
  initialized_ = initialized_ || r == kResultOk;
  return r;
}

tresult HostedComponent::setup(double sampleRate, int32 maxBlock, int32 processMode) {
  ProcessSetup setup{.processMode = processMode,
                     .symbolicSampleSize = kSample32,
                     .maxSamplesPerBlock = maxBlock,
                     .sampleRate = sampleRate};
  const tresult r = processor_->vtbl->setupProcessing(processor_, &setup);
  // The one-channel process call passes this mode on, so it changes only when the component
  // accepted it.
  if (r == kResultOk) processMode_ = processMode;
  return r;
}

tresult HostedComponent::activateBus(BusDirection direction, TBool state) {
  return component_->vtbl->activateBus(component_, kAudio, direction, 0, state);
}

tresult HostedComponent::activate(TBool state) {
  const tresult r = component_->vtbl->setActive(component_, state);
  // A refused call keeps the old value, so a component that would not deactivate is asked again by
  // the destructor.
  if (r == kResultOk) active_ = state != 0;
  return r;
}

bool HostedComponent::create(IPluginFactory* factory, const Uid& cid, const ComponentSetup& setup, std::string* error) {
  if (!open(factory, cid, error)) return false;
  tresult r = initialize(setup.context ? setup.context : sharedHostContext().unknown());
  if (r != kResultOk) return fail(error, "the component refused initialize (" + resultName(r) + ")");
  SpeakerArrangement in = kMono, out = kMono;
  r = processor_->vtbl->setBusArrangements(processor_, &in, 1, &out, 1);
  if (r != kResultOk) return fail(error, "the component refused mono buses (" + resultName(r) + ")");
  r = processor_->vtbl->canProcessSampleSize(processor_, kSample32);
  if (r != kResultOk) return fail(error, "the component cannot process 32-bit samples (" + resultName(r) + ")");
  if (setup.busesActive)
    for (BusDirection direction : {kInput, kOutput}) {
      r = activateBus(direction, 1);
      if (r != kResultOk) return fail(error, "the component refused to activate a bus (" + resultName(r) + ")");
    }
  r = this->setup(setup.sampleRate, setup.maxBlock, setup.processMode);
  if (r != kResultOk) return fail(error, "the component refused setupProcessing (" + resultName(r) + ")");
  // The state goes in after setupProcessing and before activation, so the component is activated
  // with it already loaded.
  if (!setup.state.empty()) {
    r = setState(setup.state);
    if (r != kResultOk) return fail(error, "the component refused the state (" + resultName(r) + ")");
  }
  r = activate(1);
  if (r != kResultOk) return fail(error, "the component refused setActive (" + resultName(r) + ")");
  // Hosts announce processing; a component may answer kNotImplemented and still process.
  processor_->vtbl->setProcessing(processor_, 1);
  // Set whatever the answer was, so the destructor pairs the announcement with a stop.
  processing_ = true;
  return true;
}

bool HostedComponent::create(IPluginFactory* factory, const Uid& cid, double sampleRate, int maxBlock,
                             std::string* error) {
  // The remaining fields keep their defaults: both buses on, no state, the shared context.
  ComponentSetup offline;
  offline.sampleRate = sampleRate;
  offline.maxBlock = maxBlock;
  offline.processMode = kOffline;
  return create(factory, cid, offline, error);
}

HostedComponent::~HostedComponent() {
  // Undone in the reverse of the set-up order, with both references dropped last. The flags let an
  // object that stopped halfway through create skip the steps it never reached.
  if (processor_ && processing_) processor_->vtbl->setProcessing(processor_, 0);
  if (component_ && active_) component_->vtbl->setActive(component_, 0);
  if (component_ && initialized_) component_->vtbl->base.terminate(component_);
  if (processor_) processor_->vtbl->unknown.release(processor_);
  if (component_) component_->vtbl->unknown.release(component_);
}

tresult HostedComponent::setState(const std::vector<unsigned char>& bytes) {
  MemoryStream stream(bytes);
  return component_->vtbl->setState(component_, stream.stream());
}

tresult HostedComponent::getState(std::vector<unsigned char>* bytes) {
  MemoryStream stream;
  const tresult r = component_->vtbl->getState(component_, stream.stream());
  // On failure the caller's bytes stay as they were.
  if (r == kResultOk) *bytes = stream.data;
  return r;
}

tresult HostedComponent::process(const float* in, float* out, int n, IParameterChanges* changes) {
  // MonoBlock takes a writable input pointer, hence the cast.
  MonoBlock block(const_cast<float*>(in), out, n, changes, processMode_);
  return process(block.data);
}

// ---- controller ----

bool HostedController::create(IPluginFactory* factory, const Uid& cid, std::string* error) {
  void* obj = nullptr;
  tresult r = createInstance(factory, cid, iidIEditController, &obj);
  if (r != kResultOk || !obj)
    return fail(error, "the factory refused to create the controller (" + resultName(r) + ")");
  controller_ = static_cast<IEditController*>(obj);
  r = controller_->vtbl->base.initialize(controller_, sharedHostContext().unknown());
  if (r != kResultOk) return fail(error, "the controller refused initialize (" + resultName(r) + ")");
  // Set before the parameters are read, so a failure in the loop still leads to terminate.
  initialized_ = true;
  const int32 count = controller_->vtbl->getParameterCount(controller_);
  for (int32 i = 0; i < count; ++i) {
    ParameterInfo info{};
    r = controller_->vtbl->getParameterInfo(controller_, i, &info);
    if (r != kResultOk) return fail(error, "the controller gave no information on parameter " + std::to_string(i));
    parameters_.push_back(
        {info.id, utf8FromUtf16(info.title, 128), utf8FromUtf16(info.units, 128), info.defaultNormalizedValue});
  }
  return true;
}

HostedController::~HostedController() {
  if (controller_ && initialized_) controller_->vtbl->base.terminate(controller_);
  if (controller_) controller_->vtbl->unknown.release(controller_);
}

// Titles must match exactly, and the first of equal titles wins. The pointer leads into
// parameters_, so it lasts no longer than this controller.
const HostedParameter* HostedController::find(const std::string& title) const {
  for (const HostedParameter& p : parameters_)
    if (p.title == title) return &p;
  return nullptr;
}
