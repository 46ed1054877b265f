// JUCE's IIR filter behind a plain interface, so that only this one file of
// the benchmark sees JUCE's headers.
#pragma once

struct JucePeer;

// A second-order dsp::IIR::Filter<float> with a0 = 1 and these coefficients.
JucePeer* jucePeerCreate(float b0, float b1, float b2, float a1, float a2);
void jucePeerDestroy(JucePeer* peer);
// Clears the filter's state words.
void jucePeerReset(JucePeer* peer);
// One block, as a plug-in's processBlock hands it to the filter.
void jucePeerProcess(JucePeer* peer, const float* input, float* output, int count);
