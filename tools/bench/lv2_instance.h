// One instance of the LV2 edition as an LV2 host makes it: the bundle's
// library opened, its descriptor found by URI, instantiated with no features,
// every port connected, activated. Only this file of the benchmark sees LV2's
// header.
#pragma once

#include <cstdint>
#include <string>

struct Lv2Instance;

// The instance at this rate with the six control values in port order, or
// null with the reason in *error.
Lv2Instance* lv2InstanceCreate(const std::string& bundle, const char* uri, double rate, const float controls[6],
                               std::string* error);
void lv2InstanceDestroy(Lv2Instance* instance);
// Where run() reads and writes audio.
void lv2InstanceConnectAudio(Lv2Instance* instance, const float* input, float* output);
// The control port of one parameter (0 Cutoff to 5 Highpass coefficient), which
// the next run() reads.
float* lv2InstanceControl(Lv2Instance* instance, int parameter);
// One run() call through the descriptor, as a host's audio thread makes it.
void lv2InstanceRun(Lv2Instance* instance, uint32_t frames);
