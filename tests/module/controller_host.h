// What the controller tests share: creating a controller through the factory,
// as a host does, and comparing doubles by their bits.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "tests/module/module_fixture.h"
#include "tools/hostkit/plugin_host.h"
#include "tools/sheet/product_sheet.h"

inline uint64_t bitsOf(double v) { return std::bit_cast<uint64_t>(v); }

// A new controller through the factory with the IEditController IID; null on failure.
inline vst3::IEditController* createController() {
  vst3::IPluginFactory* f = testFactory();
  if (!f) return nullptr;
  void* obj = nullptr;
  if (createInstance(f, sheet::controllerClass.cid, vst3::iidIEditController, &obj) != vst3::kResultOk) return nullptr;
  return static_cast<vst3::IEditController*>(obj);
}

// A created and initialized controller, released at the end of the test.
struct ControllerFixture : testing::Test {
  CheckedContext context;  // the controller may store it but must never call it
  vst3::IEditController* ctrl = nullptr;

  void SetUp() override {
    ctrl = createController();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_EQ(ctrl->vtbl->base.initialize(ctrl, context.unknown()), vst3::kResultOk);
  }
  void TearDown() override {
    if (!ctrl) return;
    EXPECT_EQ(ctrl->vtbl->base.terminate(ctrl), vst3::kResultOk);
    EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
  }
};
