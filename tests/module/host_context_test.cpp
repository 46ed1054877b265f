// The host context the tests hand to initialize is their own object, the one
// the module is given, and over a whole host session neither the component
// nor the controller calls anything on it.
#include <gtest/gtest.h>

#include "tests/module/component_host.h"
#include "tests/module/controller_host.h"

using namespace vst3;

namespace {

TEST(HostContext, CallsThroughTheHandedPointerReachTheTestsObject) {
  HostContext context;
  FUnknown* handed = context.unknown();
  void* obj = nullptr;
  EXPECT_EQ(handed->vtbl->unknown.queryInterface(handed, uidChars(iidIHostApplication), &obj), kResultOk);
  EXPECT_EQ(obj, handed);
  EXPECT_EQ(handed->vtbl->unknown.release(handed), 1u);
  EXPECT_EQ(context.calls, 2);
  EXPECT_STREQ(context.lastCall, "release");
  // Another context, the kit's shared one included, counts apart.
  EXPECT_NE(handed, sharedHostContext().unknown());
  EXPECT_EQ(sharedHostContext().calls, 0);
}

TEST(HostContext, TheModuleKeepsTheContextAndCallsNothingOnIt) {
  HostContext context;
  {
    host::Component c;
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(c.initialize(context.unknown()), kResultOk);
    // The context was kept: a second initialize with it is refused.
    EXPECT_EQ(c.initialize(context.unknown()), kResultFalse);
    ASSERT_EQ(c.setup(48000.0), kResultOk);
    c.buses(1, 1);
    ASSERT_EQ(c.activate(), kResultOk);
    ParamChanges changes;
    changes.point(host::idCutoff, 0, 0.25).point(host::idQ, 10, 0.75);
    c.run(host::testSignal(64), &changes);
    ASSERT_EQ(c.load(c.state()), kResultOk);
    c.run(host::testSignal(64));
    EXPECT_EQ(c.activate(0), kResultOk);
    EXPECT_EQ(c.comp->vtbl->base.terminate(c.comp), kResultOk);
  }
  IEditController* ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  ASSERT_EQ(ctrl->vtbl->base.initialize(ctrl, context.unknown()), kResultOk);
  EXPECT_EQ(ctrl->vtbl->base.initialize(ctrl, context.unknown()), kResultFalse);
  EXPECT_EQ(ctrl->vtbl->setParamNormalized(ctrl, sheet::idQ, 0.5), kResultOk);
  MemoryStream state(floatBytes({1000, 0.5f, 1, 0, 0, 0}));
  EXPECT_EQ(ctrl->vtbl->setComponentState(ctrl, state.stream()), kResultOk);
  char16 text[128];
  EXPECT_EQ(ctrl->vtbl->getParamStringByValue(ctrl, sheet::idCutoff, 0.5, text), kResultOk);
  EXPECT_EQ(ctrl->vtbl->base.terminate(ctrl), kResultOk);
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
  EXPECT_EQ(context.calls, 0) << "last call: " << context.lastCall;
}

}  // namespace
