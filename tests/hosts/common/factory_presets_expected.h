// The factory presets the hosts must find, written down here on their own:
// the file names hosts list and the six plain values in parameter order
// (Cutoff, Q, Input, Lowpass, Bandpass, Highpass), and where they lie below a
// presets folder. Shares nothing with the project's own table.
#pragma once

namespace ref {

struct ExpectedPreset {
  const char* name;
  double plain[6];
};

inline constexpr const char* presetSubfolder = "Quenmark/Fernstride 2nd-order IIR filter example";

inline constexpr ExpectedPreset expectedPresets[] = {
    {"Pass-through", {1000, 0.5, 1, 0, 0, 0}},
    {"Lowpass 1 kHz", {1000, 0.7071067811865476, 0, 1, 0, 0}},
    {"Highpass 1 kHz", {1000, 0.7071067811865476, 0, 0, 0, 1}},
    {"Bandpass 1 kHz", {1000, 1, 0, 0, 1, 0}},
    {"Notch 1 kHz", {1000, 2, 1, 0, -0.5, 0}},
    {"Allpass 1 kHz", {1000, 1, 0, 1, -1, 1}},
    {"Peak +12 dB at 1 kHz", {1000, 4, 1, 0, 0.75, 0}},
    {"Low shelf +6 dB at 200 Hz", {200, 0.7071067811865476, 1, 1, 0.5857864376269049, 0}},
    {"High shelf -6 dB at 4 kHz", {4000, 0.7071067811865476, 1, 0, -0.4142135623730951, -0.5}},
    {"Telephone band", {1000, 0.5, 1, -1, 0, -1}},
    {"Hum notch 50 Hz", {50, 4, 0, 1, 0, 1}},
    {"Hum notch 60 Hz", {60, 4, 0, 1, 0, 1}},
};

}  // namespace ref
