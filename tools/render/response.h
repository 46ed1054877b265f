// The plug-in's magnitude response, measured from its impulse response.
#pragma once

#include <string>
#include <vector>

struct ResponseCurve {
  double rate = 0;
  std::vector<double> frequency;  // log-spaced, 20 Hz to Nyquist
  std::vector<double> gainDb;
};

// Impulse length for a response at this rate: a power of two of at least two
// seconds, so that slowly decaying resonances are captured whole.
long responseLength(double rate);

// Magnitude of the impulse response's FFT (FFTW), read at `points` log-spaced
// frequencies from 20 Hz to Nyquist and at `marked` (so that a narrow peak or
// notch there is drawn to its full depth).
ResponseCurve responseCurve(const std::vector<double>& impulse, double rate, double marked, int points = 960);

// Gain in dB at one frequency, from the impulse response's exact Fourier sum.
double gainAt(const std::vector<double>& impulse, double rate, double frequency);

// Gains at octave frequencies (1 kHz times powers of two, below Nyquist) and at the cutoff.
std::string octaveTable(const std::vector<double>& impulse, double rate, double cutoff, const std::string& settings);

// "-6.02"; never "-0.00".
std::string dbText(double db, int decimals);
