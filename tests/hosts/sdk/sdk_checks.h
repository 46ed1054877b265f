// What the SDK-interface host tests share: the module loaded once per test
// program, field checks in the host's terms, and the SDK host's sequences for
// creating, activating and releasing the plug-in's objects. SDK headers only,
// never our vst3/ layer or host kit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter_reference.h"
#include "sdk_host.h"

namespace sdktest {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The product's class IDs as the SDK writes them (FUID::toString).
inline constexpr const char* componentCidText = "178C272195E6EEA8716FBEB299CBB687";
inline constexpr const char* controllerCidText = "37749A4D4AA4157417EA4DAF6C935C59";

// Loaded by the test environment before the first test, exited after the last.
extern sdkhost::Module module;
// What went wrong loading it, or empty.
const std::string& moduleLoadError();

std::string cidText(const TUID cid);
// An 8-bit field: its text, one terminator, then the host's 0xFF bytes.
void expectText(const char8* field, size_t size, const std::string& text);
// A UTF-16 field: its text, then zeros to the end (whole) or 0xFFFF units.
void expectWide(const char16* field, size_t units, const std::u16string& text, bool zeroToEnd);
inline std::u16string wide(const char16* s) { return std::u16string(s); }

template <typename T>
void fillFF(T* s) {
  std::memset(static_cast<void*>(s), 0xFF, sizeof *s);
}

// A created component with its other faces, and its controller.
struct Pair {
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
};

Pair create(IPluginFactory* f);
// Both objects initialized with the host's context; fatal when a face is missing
// or refuses (call through ASSERT_NO_FATAL_FAILURE).
void initializeBoth(const Pair& p, FUnknown* host);
// The SDK host's order: controller first, then the component; each object
// released to zero.
void destroy(Pair* p);

// Set-up for processing at one sample rate: the SDK host's order.
void activate(IComponent* c, IAudioProcessor* proc, double rate);
void deactivate(IComponent* c, IAudioProcessor* proc);
void expectBits(const std::vector<float>& got, const std::vector<float>& want, const char* what);
std::vector<float> slice(const std::vector<float>& v, size_t from, size_t n);
// Changes at offset 0 that move every parameter to a setting.
void pointsFor(sdkhost::ParamChanges* changes, const ref::Setting& s, int32 offset);

}  // namespace sdktest

#define REQUIRE_MODULE() ASSERT_EQ(sdktest::moduleLoadError(), "") << "bundle " << sdktest::module.bundle
