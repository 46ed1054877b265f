// The project's own small LV2 host: loads the built LV2 library with the
// platform's loader (no lilv, no Turtle), and drives one instance through the
// descriptor's functions as a host does, with its control values in a record
// of its own.
#pragma once

#include <lv2/core/lv2.h>

#include <array>
#include <cstdint>
#include <string>

// The LV2 bundle under test: $QUILLFILTER_LV2_BUNDLE, otherwise the one this
// build produced.
std::string lv2BundlePath();

// The library of the bundle under test, loaded once per program; fails the
// calling test when it cannot be loaded.
const LV2_Descriptor* (*lv2Entry())(uint32_t);
// Its descriptor 0, or null after a failure.
const LV2_Descriptor* lv2Descriptor();

inline constexpr int kLv2Controls = 6;
using Lv2Values = std::array<float, kLv2Controls>;

// The ports' defaults, as the bundle's Turtle gives them to hosts.
inline constexpr Lv2Values kLv2Defaults = {1000.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f};

// One instance with every control port connected to `controls` and activated.
class Lv2Instance {
 public:
  Lv2Instance() = default;
  Lv2Instance(const Lv2Instance&) = delete;
  Lv2Instance& operator=(const Lv2Instance&) = delete;
  ~Lv2Instance();

  // instantiate; false when the plug-in refuses (null handle).
  bool create(double rate, bool activate = true);
  void activate();
  void deactivate();
  // Connects the audio ports to these buffers (either may be null) and runs.
  void run(const float* in, float* out, uint32_t frames);
  void connect(uint32_t port, void* data);

  Lv2Values controls = kLv2Defaults;
  LV2_Handle handle() const { return handle_; }

 private:
  const LV2_Descriptor* descriptor_ = nullptr;
  LV2_Handle handle_ = nullptr;
  bool active_ = false;
};
