// A small VST 3 host written on the SDK's own interface headers: it loads a
// bundle the way the SDK's Linux module code does and provides the host-side
// objects a plug-in meets (stream, parameter changes, component handler).
#pragma once

#include <string>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace sdkhost {

using namespace Steinberg;

// A loaded module with its three required exports and its factory.
struct Module {
  std::string bundle;
  std::string modulePath;
  void* handle = nullptr;
  bool (*moduleEntry)(void*) = nullptr;
  bool (*moduleExit)() = nullptr;
  IPluginFactory* (*getPluginFactory)() = nullptr;
  IPluginFactory* factory = nullptr;
  bool entered = false;
};

// The bundle under test: $QUILLFILTER_BUNDLE, or the one this build produced.
std::string bundleUnderTest();

// SDK Linux sequence: the bundle must be a folder; load
// Contents/<machine>-linux/<bundle name>.so lazily; require ModuleEntry,
// ModuleExit and GetPluginFactory; call the entry, then get the factory.
// Returns an empty string on success, otherwise what failed.
std::string load(const std::string& bundle, Module* m);
// Reverse order: release the factory, call the exit, close the library.
// Returns the exit function's result.
bool unload(Module* m);

// Counts references so the test can see the plug-in's addRef/release calls;
// objects live on the test's stack and are never deleted through release.
class RefCounted {
 public:
  int refs = 0;
  int addRefs = 0;
  int releases = 0;
};

// A growable in-memory stream.
class Stream final : public IBStream, public RefCounted {
 public:
  std::vector<unsigned char> bytes;
  int64 pos = 0;

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;
  uint32 PLUGIN_API release() override;
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override;
  tresult PLUGIN_API tell(int64* pos) override;
};

class ParamQueue final : public Vst::IParamValueQueue, public RefCounted {
 public:
  explicit ParamQueue(Vst::ParamID id) : id_(id) {}
  struct Point {
    int32 offset;
    Vst::ParamValue value;
  };
  std::vector<Point> points;

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;
  uint32 PLUGIN_API release() override;
  Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
  int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
  tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override;

 private:
  Vst::ParamID id_;
};

// The changes of one block: one queue per parameter, in the order added.
class ParamChanges final : public Vst::IParameterChanges, public RefCounted {
 public:
  std::vector<ParamQueue*> queues;
  ParamChanges() = default;
  ParamChanges(const ParamChanges&) = delete;
  ParamChanges& operator=(const ParamChanges&) = delete;
  ~ParamChanges();

  // Host-side shorthand: a queue for id with one point.
  void point(Vst::ParamID id, int32 offset, Vst::ParamValue value);

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;
  uint32 PLUGIN_API release() override;
  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
  Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
  Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override;
};

// Records every call; the plug-in is expected to call only addRef and release.
class ComponentHandler final : public Vst::IComponentHandler, public RefCounted {
 public:
  int edits = 0;
  int restarts = 0;

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;
  uint32 PLUGIN_API release() override;
  tresult PLUGIN_API beginEdit(Vst::ParamID) override;
  tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override;
  tresult PLUGIN_API endEdit(Vst::ParamID) override;
  tresult PLUGIN_API restartComponent(int32) override;
};

// Runs one block of mono audio through an audio processor.
tresult processBlock(Vst::IAudioProcessor* proc, const float* in, float* out, int32 n, Vst::IParameterChanges* changes,
                     double sampleRate);

}  // namespace sdkhost
