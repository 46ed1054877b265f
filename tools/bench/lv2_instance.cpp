/*
 * Loads a plug-in library from a bundle folder and drives one instance through its descriptor's
 * function pointers. Creation opens the library, searches its descriptors, instantiates, connects
 * the control ports and activates; a failure after the library is open closes it again. The audio
 * ports are connected by a separate call, which has to come before the first run. Destruction
 * undoes the steps in reverse order.
 */
#include "tools/bench/lv2_instance.h"

#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <cstring>

struct Lv2Instance {
  void* library;
  const LV2_Descriptor* descriptor;
  LV2_Handle handle;
  // The control ports point straight into this array, so the struct must stay at one address while
  // the instance lives.
  float controls[6];
};

namespace {

// Port indices: audio in, audio out, then the six controls in parameter order.
constexpr uint32_t kPortIn = 0;
constexpr uint32_t kPortOut = 1;
constexpr uint32_t kFirstControlPort = 2;

}  // namespace

Lv2Instance* lv2InstanceCreate(const std::string& bundle, const char* uri, double rate, const float controls[6],
                               std::string* error) {
  std::string folder = bundle;
  if (folder.empty() || folder.back() != '/') folder += '/';
  const std::string file = folder + "quillfilter.so";
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    *error = dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
  const LV2_Descriptor* descriptor = nullptr;
  // entry(i) returns null past the last descriptor, so descriptor ends up null both when the URI
  // is absent and when the symbol was not found.
  for (uint32_t i = 0; entry && (descriptor = entry(i)) != nullptr; ++i)
    if (std::strcmp(descriptor->URI, uri) == 0) break;
  if (!descriptor) {
    *error = file + " describes no plug-in " + uri;
    dlclose(library);
    return nullptr;
  }
  const LV2_Feature* const features[] = {nullptr};
  LV2_Handle handle = descriptor->instantiate(descriptor, rate, folder.c_str(), features);
  if (!handle) {
    *error = std::string("instantiate refused ") + uri;
    dlclose(library);
    return nullptr;
  }
  auto* instance = new Lv2Instance{library, descriptor, handle, {}};
  for (int p = 0; p < 6; ++p) {
    instance->controls[p] = controls[p];
    // Parameter p goes to port 2 + p, so the last one, p = 5, is port 7.
    descriptor->connect_port(handle, kFirstControlPort + static_cast<uint32_t>(p), &instance->controls[p]);
  }
  // LV2 lets a plug-in leave activate and deactivate null, hence the checks.
  if (descriptor->activate) descriptor->activate(handle);
  return instance;
}

void lv2InstanceDestroy(Lv2Instance* instance) {
  if (!instance) return;
  if (instance->descriptor->deactivate) instance->descriptor->deactivate(instance->handle);
  instance->descriptor->cleanup(instance->handle);
  // The descriptor belongs to the library, so closing has to follow the last call made through it.
  dlclose(instance->library);
  delete instance;
}

void lv2InstanceConnectAudio(Lv2Instance* instance, const float* input, float* output) {
  // LV2 hands every port as void*; the plug-in only reads the input.
  instance->descriptor->connect_port(instance->handle, kPortIn, const_cast<float*>(input));
  instance->descriptor->connect_port(instance->handle, kPortOut, output);
}

float* lv2InstanceControl(Lv2Instance* instance, int parameter) { return &instance->controls[parameter]; }

void lv2InstanceRun(Lv2Instance* instance, uint32_t frames) { instance->descriptor->run(instance->handle, frames); }
