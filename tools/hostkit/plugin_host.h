// A host's side of a quillfilter bundle: the module loaded and entered, its
// factory and classes, and component and controller objects created by class
// ID and driven through their interface tables only. Shared by tools and tests.
#pragma once

#include <string>
#include <vector>

#include "tools/hostkit/host_context.h"
#include "tools/hostkit/module_loader.h"
#include "vst3/vst3.h"

// Human-readable name of a result code, for messages.
std::string resultName(vst3::tresult result);

// An identifier's bytes as the interface tables take them.
inline const char* uidChars(const vst3::Uid& id) { return reinterpret_cast<const char*>(id.bytes); }

// The factory's createInstance for this class and interface.
vst3::tresult createInstance(vst3::IPluginFactory* factory, const vst3::Uid& cid, const vst3::Uid& iid, void** obj);

class HostedModule {
 public:
  HostedModule() = default;
  HostedModule(const HostedModule&) = delete;
  HostedModule& operator=(const HostedModule&) = delete;
  ~HostedModule() { close(); }

  // Loads the bundle's module (on Windows also a single-file one), runs its
  // entry and takes its factory.
  bool open(const std::string& bundle, std::string* error);
  // Releases the factory, runs the exit and unloads; safe to call twice.
  void close();

  vst3::IPluginFactory* factory() const { return factory_; }
  const LoadedModule& loaded() const { return module_; }
  // The class ID of the first class of this category, as the factory describes it.
  bool classId(const char* category, vst3::Uid* cid) const;

 private:
  LoadedModule module_{};
  bool entered_ = false;
  vst3::IPluginFactory* factory_ = nullptr;
};

// How a host sets a component up for processing.
struct ComponentSetup {
  double sampleRate = 48000.0;
  vst3::int32 maxBlock = 4096;
  vst3::int32 processMode = vst3::kRealtime;
  bool busesActive = true;            // either bus off: the component is not ready and writes silence
  std::vector<unsigned char> state;   // loaded before activation, unless empty
  vst3::FUnknown* context = nullptr;  // handed to initialize; null: the shared context
};

// One component seen through its IComponent and IAudioProcessor faces. The
// destructor undoes what the host's calls through this object did.
class HostedComponent {
 public:
  HostedComponent() = default;
  HostedComponent(const HostedComponent&) = delete;
  HostedComponent& operator=(const HostedComponent&) = delete;
  ~HostedComponent();

  // Creates the component and takes its IAudioProcessor face; nothing else yet.
  bool open(vst3::IPluginFactory* factory, const vst3::Uid& cid, std::string* error);
  // A host's set-up calls, one at a time, with their results.
  vst3::tresult initialize(vst3::FUnknown* context);
  vst3::tresult setup(double sampleRate, vst3::int32 maxBlock, vst3::int32 processMode);
  vst3::tresult activateBus(vst3::BusDirection direction, vst3::TBool state);
  vst3::tresult activate(vst3::TBool state);

  // open and the whole set-up of a mono effect, in a host's order: initialize,
  // mono arrangements, both buses, setupProcessing, the state, setActive, setProcessing.
  bool create(vst3::IPluginFactory* factory, const vst3::Uid& cid, const ComponentSetup& setup, std::string* error);
  // The same, offline at this rate and largest block: a renderer's set-up.
  bool create(vst3::IPluginFactory* factory, const vst3::Uid& cid, double sampleRate, int maxBlock, std::string* error);

  vst3::tresult setState(const std::vector<unsigned char>& bytes);
  vst3::tresult getState(std::vector<unsigned char>* bytes);
  vst3::tresult process(vst3::ProcessData& data) { return processor_->vtbl->process(processor_, &data); }
  // One process call over n samples of one channel with the block's changes (may be null).
  vst3::tresult process(const float* in, float* out, int n, vst3::IParameterChanges* changes);

  vst3::IComponent* component() const { return component_; }
  vst3::IAudioProcessor* processor() const { return processor_; }

 private:
  vst3::IComponent* component_ = nullptr;
  vst3::IAudioProcessor* processor_ = nullptr;
  vst3::int32 processMode_ = vst3::kRealtime;
  bool initialized_ = false;
  bool active_ = false;
  bool processing_ = false;
};

struct HostedParameter {
  vst3::ParamID id;
  std::string title;
  std::string units;
  double defaultNormalized;
};

// The edit controller, initialized, with its parameter list read once.
class HostedController {
 public:
  HostedController() = default;
  HostedController(const HostedController&) = delete;
  HostedController& operator=(const HostedController&) = delete;
  ~HostedController();

  bool create(vst3::IPluginFactory* factory, const vst3::Uid& cid, std::string* error);

  vst3::IEditController* controller() const { return controller_; }
  const std::vector<HostedParameter>& parameters() const { return parameters_; }
  // The parameter with this title, or null.
  const HostedParameter* find(const std::string& title) const;

 private:
  vst3::IEditController* controller_ = nullptr;
  bool initialized_ = false;
  std::vector<HostedParameter> parameters_;
};

// UTF-16 text up to its first zero unit (at most `units` units) as UTF-8.
std::string utf8FromUtf16(const vst3::char16* text, int units);
