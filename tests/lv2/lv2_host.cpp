/*
 * Loads the LV2 plugin library the way a host does and drives one instance of it for tests. The
 * entry point is looked up once and shared; each instance takes its descriptor from there, and
 * create must succeed before the other methods are called, since they use the handle unchecked.
 */
#include "tests/lv2/lv2_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

std::string lv2BundlePath() {
  const char* bundle = std::getenv("QUILLFILTER_LV2_BUNDLE");
  // A variable that is set but empty counts as unset, so the built-in folder is used.
  return bundle && *bundle ? bundle : QF_LV2_BUNDLE_DIR;
}

namespace {

using EntryFunction = const LV2_Descriptor* (*)(uint32_t);

// Kept loaded until the program ends, as a host keeps a library it uses.
EntryFunction loadEntry(std::string* error) {
  const std::string path = lv2BundlePath() + "/quillfilter.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    *error = "dlopen " + path + ": " + dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<EntryFunction>(dlsym(library, "lv2_descriptor"));
  if (!entry) *error = path + " has no lv2_descriptor";
  return entry;
}

}  // namespace

EntryFunction lv2Entry() {
  static std::string error;
  // Runs once per process; a failed load is remembered too, so each later call fails the
  // expectation again with the same message.
  static const EntryFunction entry = loadEntry(&error);
  EXPECT_NE(entry, nullptr) << error;
  return entry;
}

const LV2_Descriptor* lv2Descriptor() {
  const EntryFunction entry = lv2Entry();
  return entry ? entry(0) : nullptr;
}

Lv2Instance::~Lv2Instance() {
  if (!handle_) return;
  // LV2 wants an active instance deactivated before cleanup.
  if (active_) descriptor_->deactivate(handle_);
  descriptor_->cleanup(handle_);
}

bool Lv2Instance::create(double rate, bool activateNow) {
  descriptor_ = lv2Descriptor();
  if (!descriptor_) return false;
  // Hosts pass the bundle folder with its trailing slash and a null-terminated feature list.
  const std::string bundle = lv2BundlePath() + "/";
  const LV2_Feature* const features[] = {nullptr};
  handle_ = descriptor_->instantiate(descriptor_, rate, bundle.c_str(), features);
  if (!handle_) return false;
  // Ports 0 and 1 carry audio, so controls[0] goes to port 2. The plugin reads through these
  // pointers, so later writes to controls need no reconnecting.
  for (uint32_t k = 0; k < kLv2Controls; ++k) descriptor_->connect_port(handle_, 2 + k, &controls[k]);
  if (activateNow) activate();
  return true;
}

void Lv2Instance::activate() {
  descriptor_->activate(handle_);
  active_ = true;
}

void Lv2Instance::deactivate() {
  descriptor_->deactivate(handle_);
  active_ = false;
}

void Lv2Instance::connect(uint32_t port, void* data) { descriptor_->connect_port(handle_, port, data); }

void Lv2Instance::run(const float* in, float* out, uint32_t frames) {
  descriptor_->connect_port(handle_, 0, const_cast<float*>(in));
  descriptor_->connect_port(handle_, 1, out);
  descriptor_->run(handle_, frames);
}
