/*
 * Turns an impulse response into gains in decibels in two ways: one FFT for a curve of many
 * points, and a direct Fourier sum for a single frequency. The curve interpolates between FFT
 * bins, so the sum is the one to use for a quoted figure such as the gain at the cutoff. The text
 * table is built from such sums, one pass over the response per row. A magnitude of zero becomes
 * minus infinity, which users of the gains have to handle.
 */
#include "tools/render/response.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>

#include "tools/render/params.h"

long responseLength(double rate) {
  // For example, 48000 Hz needs 96000 samples, so n doubles once to 131072.
  long n = 65536;
  while (n < 2 * rate) n *= 2;
  return n;
}

ResponseCurve responseCurve(const std::vector<double>& impulse, double rate, double marked, int points) {
  const int n = static_cast<int>(impulse.size());
  std::unique_ptr<double, decltype(&fftw_free)> in(fftw_alloc_real(n), &fftw_free);
  // A real transform of n samples has n / 2 + 1 bins, from 0 Hz to Nyquist.
  std::unique_ptr<fftw_complex, decltype(&fftw_free)> out(fftw_alloc_complex(n / 2 + 1), &fftw_free);
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.get(), out.get(), FFTW_ESTIMATE);
  for (int i = 0; i < n; ++i) in.get()[i] = impulse[i];
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<double> magnitude(n / 2 + 1);
  for (int k = 0; k <= n / 2; ++k) magnitude[k] = std::hypot(out.get()[k][0], out.get()[k][1]);

  ResponseCurve curve;
  curve.rate = rate;
  const double lo = 20.0, hi = rate / 2;
  std::vector<double> frequencies;
  // Neighbours differ by a constant ratio. Needs at least two points, as points - 1 is the
  // divisor.
  for (int i = 0; i < points; ++i) frequencies.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / (points - 1)));
  // Inserted at its sorted place, so that the curve still runs from left to right.
  if (marked > lo && marked < hi)
    frequencies.insert(std::lower_bound(frequencies.begin(), frequencies.end(), marked), marked);
  for (double f : frequencies) {
    // Linear interpolation between the two nearest bins.
    const double x = std::min(f * n / rate, static_cast<double>(n / 2));
    // Keeps k + 1 inside the array at Nyquist: for n = 65536, x = 32768 gives k = 32767 and full
    // weight on the last bin.
    const int k = std::min(static_cast<int>(x), n / 2 - 1);
    const double m = magnitude[k] + (magnitude[k + 1] - magnitude[k]) * (x - k);
    curve.frequency.push_back(f);
    curve.gainDb.push_back(20.0 * std::log10(m));
  }
  return curve;
}

double gainAt(const std::vector<double>& impulse, double rate, double frequency) {
  const double w = 2.0 * M_PI * frequency / rate;
  std::complex<double> sum = 0;
  for (size_t i = 0; i < impulse.size(); ++i) sum += impulse[i] * std::polar(1.0, -w * static_cast<double>(i));
  return 20.0 * std::log10(std::abs(sum));
}

std::string dbText(double db, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, db);
  std::string s = text;
  // A text of only zeros, a point and a minus is a rounded zero: -0.04 at one decimal gives "-0.0"
  // and loses its sign, while "-inf" keeps it.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

std::string octaveTable(const std::vector<double>& impulse, double rate, double cutoff, const std::string& settings) {
  std::string out = "Response at " + shortText(rate) + " Hz: " + settings + "\n";
  out += "   frequency      gain\n";
  char line[96];
  bool cutoffDone = false;
  for (double f = 1000.0 / 32; f < rate / 2; f *= 2) {
    // The cutoff gets its own row before the first octave above it; if it equals an octave, that
    // octave's row carries the mark instead.
    if (!cutoffDone && cutoff <= f && cutoff < rate / 2) {
      cutoffDone = true;
      if (cutoff < f) {
        std::snprintf(line, sizeof line, "%9s Hz %9s dB  <- cutoff\n", shortText(cutoff).c_str(),
                      dbText(gainAt(impulse, rate, cutoff), 2).c_str());
        out += line;
      }
    }
    std::snprintf(line, sizeof line, "%9s Hz %9s dB%s\n", shortText(f).c_str(),
                  dbText(gainAt(impulse, rate, f), 2).c_str(), f == cutoff ? "  <- cutoff" : "");
    out += line;
  }
  // Covers a cutoff above the last octave, such as 20000 Hz at a rate of 48000 Hz, where the rows
  // end at 16000 Hz.
  if (!cutoffDone && cutoff < rate / 2) {
    std::snprintf(line, sizeof line, "%9s Hz %9s dB  <- cutoff\n", shortText(cutoff).c_str(),
                  dbText(gainAt(impulse, rate, cutoff), 2).c_str());
    out += line;
  }
  return out;
}
