// A host's side of a quillfilter bundle: the module loaded and entered, its
// factory and classes, and component and controller objects created by class
// ID and driven through their interface tables only. Shared by tools and tests.
#pragma once

#include <string>
#include <vector>

#include "tools/hostkit/module_loader.h"
#include "vst3/vst3.h"

// Human-readable name of a result code, for messages.
std::string resultName(vst3::tresult result);

// The host context handed to initialize: an IHostApplication that only names itself.
vst3::FUnknown* hostContext();

class HostedModule {
 public:
  HostedModule() = default;
  HostedModule(const HostedModule&) = delete;
  HostedModule& operator=(const HostedModule&) = delete;
  ~HostedModule() { close(); }

  // Loads the bundle's module, runs its entry and takes its factory.
  bool open(const std::string& bundle, std::string* error);
  // Releases the factory, runs the exit and unloads; safe to call twice.
  void close();

  vst3::IPluginFactory* factory() const { return factory_; }
  // The class ID of the first class of this category, as the factory describes it.
  bool classId(const char* category, vst3::Uid* cid) const;

 private:
  LoadedModule module_{};
  bool entered_ = false;
  vst3::IPluginFactory* factory_ = nullptr;
};

// One component, set up as a host sets up a mono effect: initialized, mono
// buses active, processing set up for 32-bit samples, activated.
class HostedComponent {
 public:
  HostedComponent() = default;
  HostedComponent(const HostedComponent&) = delete;
  HostedComponent& operator=(const HostedComponent&) = delete;
  ~HostedComponent();

  bool create(vst3::IPluginFactory* factory, const vst3::Uid& cid, double sampleRate, int maxBlock, std::string* error);

  vst3::tresult setState(const std::vector<unsigned char>& bytes);
  vst3::tresult getState(std::vector<unsigned char>* bytes);
  // One process call over n samples of one channel with the block's changes (may be null).
  vst3::tresult process(const float* in, float* out, int n, vst3::IParameterChanges* changes);

  vst3::IComponent* component() const { return component_; }
  vst3::IAudioProcessor* processor() const { return processor_; }

 private:
  vst3::IComponent* component_ = nullptr;
  vst3::IAudioProcessor* processor_ = nullptr;
  bool initialized_ = false;
  bool active_ = false;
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
