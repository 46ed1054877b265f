// The host carries the component's saved state to the controller; the
// controller's values must then agree with what the component holds.
#include <gtest/gtest.h>

#include "tests/module/component_host.h"
#include "tests/module/controller_host.h"

namespace {

using namespace vst3;

TEST(ComponentToController, SavedStateGivesTheComponentsValues) {
  host::Component c;
  c.start();
  // Automate every parameter, then let the audio thread hand the values over.
  ParamChanges changes;
  changes.point(host::idCutoff, 0, 0.25).point(host::idQ, 0, 0.8).point(host::idInput, 0, 0.1);
  changes.point(host::idLowpass, 0, 0.9).point(host::idBandpass, 0, 0.3).point(host::idHighpass, 0, 0.7);
  c.run(host::testSignal(64), &changes);
  c.run(host::testSignal(64));
  const std::vector<unsigned char> bytes = c.state();
  ASSERT_EQ(bytes.size(), 24u);

  CheckedContext context;
  IEditController* ctrl = createController();
  ASSERT_NE(ctrl, nullptr);
  ASSERT_EQ(ctrl->vtbl->base.initialize(ctrl, context.unknown()), kResultOk);
  MemoryStream stream(bytes);
  ASSERT_EQ(ctrl->vtbl->setComponentState(ctrl, stream.stream()), kResultOk);

  // Each value the controller reports is the component's float, widened.
  const ParamID ids[6] = {host::idCutoff,  host::idQ,        host::idInput,
                          host::idLowpass, host::idBandpass, host::idHighpass};
  const double normalized[6] = {0.25, 0.8, 0.1, 0.9, 0.3, 0.7};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    float saved;
    std::memcpy(&saved, bytes.data() + 4 * k, 4);
    const double plain = ctrl->vtbl->normalizedParamToPlain(ctrl, ids[k], normalized[k]);
    EXPECT_EQ(saved, static_cast<float>(plain));
    EXPECT_EQ(bitsOf(ctrl->vtbl->getParamNormalized(ctrl, ids[k])),
              bitsOf(ctrl->vtbl->plainParamToNormalized(ctrl, ids[k], static_cast<double>(saved))));
  }
  EXPECT_EQ(ctrl->vtbl->base.terminate(ctrl), kResultOk);
  EXPECT_EQ(ctrl->vtbl->unknown.release(ctrl), 0u);
}

}  // namespace
