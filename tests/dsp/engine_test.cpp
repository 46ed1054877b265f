#include "dsp/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>
#include <xmmintrin.h>

#include "test_util.h"

namespace {

TEST(Engine, Placeholder)
{
    engine e{};
    configure(e, defaults48k);
    EXPECT_EQ(e.changed, 1);
}

} // namespace
