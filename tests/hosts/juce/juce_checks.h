// The JUCE hosts' checks: each failure printed and counted, the run judged by
// the count at the end.
#pragma once

#include <cstdio>

#include <juce_core/juce_core.h>

inline int failures = 0;

inline void check(bool ok, const juce::String& what) {
  if (!ok) {
    ++failures;
    std::printf("FAIL: %s\n", what.toRawUTF8());
  }
}

template <typename A, typename B>
void checkEq(const A& got, const B& want, const juce::String& what) {
  check(got == want, what + ": got \"" + juce::String(got) + "\", expected \"" + juce::String(want) + "\"");
}
