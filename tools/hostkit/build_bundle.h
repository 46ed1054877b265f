// The bundle under test, for the tests, benchmarks and stress run (never for
// a shipped program, which uses findBundle): $QUILLFILTER_BUNDLE, else the
// one this build folder produced.
#pragma once

#include <string>

std::string bundlePath();
