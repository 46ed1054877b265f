/*
 * Plays the host's side of VST 3 for the tests: it brings a plug-in bundle in through dlopen,
 * takes it out again, and offers the objects a plug-in calls back into. load fills a Module step
 * by step and unload undoes the steps that were reached, so the null and false fields of the
 * struct are their shared record of progress. The host objects answer interface queries and
 * reference counts through common helpers that count but free nothing. processBlock wraps raw mono
 * buffers and a change list into the process structure for one call.
 */
#include "sdk_host.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>

#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace sdkhost {

std::string bundleUnderTest() {
  // An unset variable and one set to an empty string both fall back to the folder compiled in as
  // QF_BUNDLE_DIR.
  const char* env = std::getenv("QUILLFILTER_BUNDLE");
  return env && *env ? env : QF_BUNDLE_DIR;
}

std::string load(const std::string& bundle, Module* m) {
  *m = Module{};
  m->bundle = bundle;
  struct stat st;
  if (stat(bundle.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "bundle is not a folder: " + bundle;
  struct utsname un;
  if (uname(&un) != 0) return "uname failed";
  std::string name = bundle;
  while (!name.empty() && name.back() == '/') name.pop_back();
  // Trailing slashes had to go first, or nothing would follow the last slash. Without any slash
  // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  name = name.substr(name.find_last_of('/') + 1);
  const std::string ext = ".vst3";
  // "quillfilter.vst3" becomes "quillfilter". The strict size test keeps a folder called just
  // ".vst3" from ending up with an empty name.
  if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
    name.resize(name.size() - ext.size());
  m->modulePath = bundle + "/Contents/" + un.machine + "-linux/" + name + ".so";
  m->handle = dlopen(m->modulePath.c_str(), RTLD_LAZY);
  if (!m->handle) return std::string("dlopen failed: ") + dlerror();
  m->moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(m->handle, "ModuleEntry"));
  m->moduleExit = reinterpret_cast<bool (*)()>(dlsym(m->handle, "ModuleExit"));
  m->getPluginFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(m->handle, "GetPluginFactory"));
  if (!m->moduleEntry || !m->moduleExit || !m->getPluginFactory) {
    dlclose(m->handle);
    m->handle = nullptr;
    return "ModuleEntry, ModuleExit or GetPluginFactory missing";
  }
  if (!m->moduleEntry(m->handle)) {
    // No exit call is owed after a refused entry, so the library is closed directly and entered
    // stays false.
    dlclose(m->handle);
    m->handle = nullptr;
    return "ModuleEntry returned false";
  }
  m->entered = true;
  m->factory = m->getPluginFactory();
  // On this failure the module stays loaded and entered, so the caller still has to call unload.
  if (!m->factory) return "GetPluginFactory returned null";
  return "";
}

bool unload(Module* m) {
  // The factory's code lives in the library, so it is released while the module is still entered
  // and mapped.
  if (m->factory) m->factory->release();
  m->factory = nullptr;
  // Stays true when no exit is owed, as after a failed load or a second unload.
  bool exited = true;
  if (m->entered) exited = m->moduleExit();
  m->entered = false;
  if (m->handle) dlclose(m->handle);
  m->handle = nullptr;
  return exited;
}

namespace {

// queryInterface for a host object offering FUnknown and one interface.
template <typename Iface>
tresult answer(Iface* self, const TUID iid, void** obj, RefCounted* rc) {
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Iface::iid)) {
    *obj = self;
    // The reference handed out is counted here, so a successful query raises addRefs just as a
    // direct addRef does.
    ++rc->refs;
    ++rc->addRefs;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 countUp(RefCounted* rc) {
  ++rc->addRefs;
  return static_cast<uint32>(++rc->refs);
}

uint32 countDown(RefCounted* rc) {
  ++rc->releases;
  return static_cast<uint32>(--rc->refs);
}

}  // namespace

tresult Stream::queryInterface(const TUID iid, void** obj) { return answer<IBStream>(this, iid, obj, this); }
uint32 Stream::addRef() { return countUp(this); }
uint32 Stream::release() { return countDown(this); }

tresult Stream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  // A negative count reads nothing, and a request past the end is cut to what is left: with 23
  // bytes and pos at 20, asking for 4 gives 3. The result is kResultOk either way, so only
  // numBytesRead shows a short read.
  int64 n = numBytes < 0 ? 0 : numBytes;
  const int64 size = static_cast<int64>(bytes.size());
  if (pos >= size)
    n = 0;
  else if (pos + n > size)
    n = size - pos;
  if (n > 0) std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(n));
  pos += n;
  if (numBytesRead) *numBytesRead = static_cast<int32>(n);
  return kResultOk;
}

tresult Stream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytes < 0) return kInvalidArgument;
  // Grows only when the write passes the end. If seek left pos beyond the end, resize fills the
  // gap with zeros.
  if (pos + numBytes > static_cast<int64>(bytes.size())) bytes.resize(static_cast<size_t>(pos + numBytes));
  std::memcpy(bytes.data() + pos, buffer, static_cast<size_t>(numBytes));
  pos += numBytes;
  if (numBytesWritten) *numBytesWritten = numBytes;
  return kResultOk;
}

tresult Stream::seek(int64 offset, int32 mode, int64* result) {
  int64 base = 0;
  if (mode == kIBSeekCur)
    base = pos;
  else if (mode == kIBSeekEnd)
    base = static_cast<int64>(bytes.size());
  else if (mode != kIBSeekSet)
    return kInvalidArgument;
  // Only a target before the start is refused, with pos unchanged. A target past the end is
  // accepted, and a read there gives 0 bytes.
  if (base + offset < 0) return kInvalidArgument;
  pos = base + offset;
  if (result) *result = pos;
  return kResultOk;
}

tresult Stream::tell(int64* p) {
  if (!p) return kInvalidArgument;
  *p = pos;
  return kResultOk;
}

tresult ParamQueue::queryInterface(const TUID iid, void** obj) {
  return answer<Vst::IParamValueQueue>(this, iid, obj, this);
}
uint32 ParamQueue::addRef() { return countUp(this); }
uint32 ParamQueue::release() { return countDown(this); }

tresult ParamQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
  // An index out of range leaves both outputs untouched.
  if (index < 0 || index >= static_cast<int32>(points.size())) return kResultFalse;
  sampleOffset = points[static_cast<size_t>(index)].offset;
  value = points[static_cast<size_t>(index)].value;
  return kResultOk;
}

tresult ParamQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
  // Points are kept in call order, neither sorted by offset nor merged.
  index = static_cast<int32>(points.size());
  points.push_back({sampleOffset, value});
  return kResultOk;
}

ParamChanges::~ParamChanges() {
  // The list owns its queues and must delete them here, because their release only counts.
  for (ParamQueue* q : queues) delete q;
}

void ParamChanges::point(Vst::ParamID id, int32 offset, Vst::ParamValue value) {
  int32 index = 0;
  addParameterData(id, index)->addPoint(offset, value, index);
}

tresult ParamChanges::queryInterface(const TUID iid, void** obj) {
  return answer<Vst::IParameterChanges>(this, iid, obj, this);
}
uint32 ParamChanges::addRef() { return countUp(this); }
uint32 ParamChanges::release() { return countDown(this); }

Vst::IParamValueQueue* ParamChanges::getParameterData(int32 index) {
  if (index < 0 || index >= static_cast<int32>(queues.size())) return nullptr;
  return queues[static_cast<size_t>(index)];
}

Vst::IParamValueQueue* ParamChanges::addParameterData(const Vst::ParamID& id, int32& index) {
  // A new queue is made even for an id already in the list, so several points for one parameter
  // have to go through the one returned queue.
  index = static_cast<int32>(queues.size());
  queues.push_back(new ParamQueue(id));
  return queues.back();
}

tresult ComponentHandler::queryInterface(const TUID iid, void** obj) {
  return answer<Vst::IComponentHandler>(this, iid, obj, this);
}
uint32 ComponentHandler::addRef() { return countUp(this); }
uint32 ComponentHandler::release() { return countDown(this); }
tresult ComponentHandler::beginEdit(Vst::ParamID) {
  // Begin, perform and end share this counter, so it shows that an edit was reported but not which
  // kind.
  ++edits;
  return kResultOk;
}
tresult ComponentHandler::performEdit(Vst::ParamID, Vst::ParamValue) {
  ++edits;
  return kResultOk;
}
tresult ComponentHandler::endEdit(Vst::ParamID) {
  ++edits;
  return kResultOk;
}
tresult ComponentHandler::restartComponent(int32) {
  ++restarts;
  return kResultOk;
}

tresult processBlock(Vst::IAudioProcessor* proc, const float* in, float* out, int32 n, Vst::IParameterChanges* changes,
                     double sampleRate) {
  // The SDK's channel arrays hold non-const pointers, hence the cast. in and out may be the same
  // buffer for in-place processing.
  float* inChannels[1] = {const_cast<float*>(in)};
  float* outChannels[1] = {out};
  Vst::AudioBusBuffers inBus{};
  inBus.numChannels = 1;
  inBus.channelBuffers32 = inChannels;
  Vst::AudioBusBuffers outBus{};
  outBus.numChannels = 1;
  outBus.channelBuffers32 = outChannels;
  ParamChanges outputChanges;
  Vst::ProcessContext context{};
  context.sampleRate = sampleRate;
  Vst::ProcessData data{};
  data.processMode = Vst::kRealtime;
  data.symbolicSampleSize = Vst::kSample32;
  data.numSamples = n;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  data.inputParameterChanges = changes;
  // The plug-in gets a real list to write to, so a queue it adds is noticed and turns the result
  // into kInternalError below.
  data.outputParameterChanges = &outputChanges;
  data.processContext = &context;
  const tresult r = proc->process(data);
  // The plug-in reports no parameter changes back to the host.
  return outputChanges.queues.empty() ? r : kInternalError;
}

}  // namespace sdkhost
