/*
 * Wraps one JUCE filter in an opaque handle: create it, process blocks that carry its state
 * onward, reset between unrelated signals, and destroy it.
 */
#include "tools/bench/juce_peer.h"

#include <juce_dsp/juce_dsp.h>

struct JucePeer {
  juce::dsp::IIR::Filter<float> filter;
};

JucePeer* jucePeerCreate(float b0, float b1, float b2, float a1, float a2) {
  auto* peer = new JucePeer;
  // With a0 = 1 JUCE stores the other five unchanged (each times 1/a0 = 1).
  peer->filter.coefficients = new juce::dsp::IIR::Coefficients<float>(b0, b1, b2, 1.0f, a1, a2);
  // Comes after the coefficients are set, because the reset sizes the filter's memory to their
  // order.
  peer->filter.reset();
  return peer;
}

void jucePeerDestroy(JucePeer* peer) { delete peer; }

void jucePeerReset(JucePeer* peer) { peer->filter.reset(); }

void jucePeerProcess(JucePeer* peer, const float* input, float* output, int count) {
  // The block views take arrays of channel pointers, here one channel each, and refer to the
  // caller's samples without copying them.
  const float* inputs[1] = {input};
  float* outputs[1] = {output};
  const juce::dsp::AudioBlock<const float> in(inputs, 1, static_cast<size_t>(count));
  juce::dsp::AudioBlock<float> out(outputs, 1, static_cast<size_t>(count));
  peer->filter.process(juce::dsp::ProcessContextNonReplacing<float>(in, out));
}
