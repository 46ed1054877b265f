// The factory presets: what the six parameters can make, one table. Each line
// gives the preset's name, one line of description and the six plain values in
// parameter order (Cutoff Hz, Q, Input, Lowpass, Bandpass, Highpass).
//
// With s the frequency over the cutoff, the section's analog response is
//   T(s) = ((X + H) s^2 + (X/Q + B) s + (X + L)) / (s^2 + s/Q + 1)
// for the Input, Lowpass, Bandpass and Highpass coefficients X, L, B, H. The
// bandpass term is not normalised: its gain at the cutoff is B Q. The mixes
// below are read off that numerator.
#pragma once

#include <array>

struct FactoryPreset {
  const char* name;         // also the file name, NAME.vstpreset
  const char* description;  // one line
  double values[6];         // plain values, parameter order
};

inline constexpr double kButterworthQ = 0.70710678118654752;  // 1/sqrt(2): no peak, -3 dB at the cutoff
inline constexpr double kSqrt2 = 1.41421356237309505;

inline constexpr std::array<FactoryPreset, 12> factoryPresets = {{
    {"Pass-through", "The defaults: T = 1, the input unchanged", {1000, 0.5, 1, 0, 0, 0}},
    {"Lowpass 1 kHz", "Butterworth lowpass, 1/(s^2 + 1.414 s + 1): -3 dB at 1 kHz, then 12 dB per octave down",
     {1000, kButterworthQ, 0, 1, 0, 0}},
    {"Highpass 1 kHz", "Butterworth highpass, s^2/(s^2 + 1.414 s + 1): -3 dB at 1 kHz, 12 dB per octave down below",
     {1000, kButterworthQ, 0, 0, 0, 1}},
    {"Bandpass 1 kHz", "Bandpass with B Q = 1, s/(s^2 + s + 1): 0 dB at 1 kHz, 6 dB per octave down on each side",
     {1000, 1, 0, 0, 1, 0}},
    {"Notch 1 kHz", "Input minus bandpass with B = -1/Q, (s^2 + 1)/(s^2 + s/2 + 1): no output at 1 kHz",
     {1000, 2, 1, 0, -0.5, 0}},
    {"Allpass 1 kHz", "Lowpass + highpass - bandpass, (s^2 - s + 1)/(s^2 + s + 1): flat, the phase turns around 1 kHz",
     {1000, 1, 0, 1, -1, 1}},
    {"Peak +12 dB at 1 kHz", "Input + 0.75 bandpass at Q 4: 1 + B Q = 4 times (+12 dB) at 1 kHz, flat far from it",
     {1000, 4, 1, 0, 0.75, 0}},
    {"Low shelf +6 dB at 200 Hz",
     "(s^2 + 2s + 2)/(s^2 + 1.414 s + 1): twice the level below 200 Hz, unchanged above, no dip between",
     {200, kButterworthQ, 1, 1, 2 - kSqrt2, 0}},
    {"High shelf -6 dB at 4 kHz",
     "(0.5 s^2 + s + 1)/(s^2 + 1.414 s + 1): unchanged below 4 kHz, half the level above, no bump between",
     {4000, kButterworthQ, 1, 0, 1 - kSqrt2, -0.5}},
    {"Telephone band", "Input - lowpass - highpass at Q 0.5, 2s/(s + 1)^2: 0 dB at 1 kHz, -3 dB at 414 Hz and 2.4 kHz",
     {1000, 0.5, 1, -1, 0, -1}},
    // Q 4 rather than narrower: at such low cutoffs the section's binary32
    // coefficients place the notch a little off its frequency, and a wider
    // notch stays deep there (at least 34 dB at 44100 and 48000 Hz).
    {"Hum notch 50 Hz", "Lowpass + highpass at Q 4, (s^2 + 1)/(s^2 + s/4 + 1): a 12.5 Hz wide notch at 50 Hz",
     {50, 4, 0, 1, 0, 1}},
    {"Hum notch 60 Hz", "Lowpass + highpass at Q 4, (s^2 + 1)/(s^2 + s/4 + 1): a 15 Hz wide notch at 60 Hz",
     {60, 4, 0, 1, 0, 1}},
}};
