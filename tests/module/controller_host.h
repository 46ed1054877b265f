// What the controller tests share: creating a controller through the factory,
// as a host does, and comparing doubles by their bits.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "tests/module/module_fixture.h"

inline const vst3::Uid controllerClassId = vst3::uidFromWords(0x37749A4D, 0x4AA41574, 0x17EA4DAF, 0x6C935C59);

inline const char* iidOf(const vst3::Uid& id) { return reinterpret_cast<const char*>(id.bytes); }

inline uint64_t bitsOf(double v) { return std::bit_cast<uint64_t>(v); }

// A host context the controller may store but must never call.
inline vst3::FUnknown* hostContext() {
  static const vst3::FUnknownVtbl vtbl = {{
      [](vst3::FUnknown*, const char*, void**) -> vst3::tresult {
        ADD_FAILURE() << "context queried";
        return vst3::kNoInterface;
      },
      [](vst3::FUnknown*) -> vst3::uint32 {
        ADD_FAILURE() << "context addRef";
        return 1;
      },
      [](vst3::FUnknown*) -> vst3::uint32 {
        ADD_FAILURE() << "context release";
        return 1;
      },
  }};
  static vst3::FUnknown context = {&vtbl};
  return &context;
}

// A new controller through the factory with the IEditController IID; null on failure.
inline vst3::IEditController* createController() {
  vst3::IPluginFactory* f = testFactory();
  if (!f) return nullptr;
  void* obj = nullptr;
  if (f->vtbl->createInstance(f, iidOf(controllerClassId), iidOf(vst3::iidIEditController), &obj) != vst3::kResultOk)
    return nullptr;
  return static_cast<vst3::IEditController*>(obj);
}

// A created and initialized controller, released at the end of the test.
struct ControllerFixture : testing::Test {
  vst3::IEditController* ctrl = nullptr;

  void SetUp() override {
    ctrl = createController();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_EQ(ctrl->vtbl->base.initialize(ctrl, hostContext()), vst3::kResultOk);
  }
  void TearDown() override {
    if (!ctrl) return;
    EXPECT_EQ(ctrl->vtbl->base.terminate(ctrl), vst3::kResultOk);
    EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
  }
};
