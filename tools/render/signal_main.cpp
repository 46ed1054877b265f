// quillsignal: writes a test signal for quillrender: an exponential sine sweep,
// white noise, a sine tone or an impulse. Run with --help for the options.
#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tools/render/audio_file.h"
#include "tools/render/errors.h"
#include "tools/render/pending_file.h"

namespace {

// The run's options. The initial values apply when an option is left out, and the help texts in
// main repeat them, so the two must be changed together.
struct Signal {
  std::string out;
  std::string kind = "sweep";
  double seconds = 5, rate = 48000, frequency = 1000, level = -6;
  int channels = 1;
};

// Sample i of the signal, before the level is applied.
double sampleAt(const Signal& s, int64_t i, int64_t length, std::mt19937& noise) {
  // Computed from the index rather than summed up, so rounding errors do not build up over a long
  // signal.
  const double t = static_cast<double>(i) / s.rate;
  if (s.kind == "tone") return std::sin(2 * M_PI * s.frequency * t);
  if (s.kind == "impulse") return i == 0 ? 1.0 : 0.0;
  if (s.kind == "noise") return std::uniform_real_distribution<double>(-1.0, 1.0)(noise);
  // Sweep from 20 Hz to 20 kHz (or just below Nyquist), phase of the exponential chirp.
  const double f0 = 20, f1 = std::min(20000.0, 0.45 * s.rate), duration = static_cast<double>(length) / s.rate;
  // The frequency at time t is f0 * exp(t / duration * k): 20 Hz at the start, f1 at the end. With
  // f1 at 20000 Hz, it passes about 632 Hz, the geometric mean, halfway through.
  const double k = std::log(f1 / f0);
  return std::sin(2 * M_PI * f0 * duration / k * (std::exp(t / duration * k) - 1));
}

void write(const Signal& s) {
  const int64_t length = std::llround(s.seconds * s.rate);
  const int rate = static_cast<int>(std::lround(s.rate));
  // Declared before the writer, so that an exception destroys the writer first and the pending
  // file after it.
  PendingFile file(s.out);
  AudioWriter writer(file.path(), s.out, outputFormat(s.out, SF_FORMAT_WAV | SF_FORMAT_FLOAT, s.channels), s.channels,
                     rate);
  // Decibels to a linear factor: -6 gives about 0.501.
  const double gain = std::pow(10.0, s.level / 20);
  // Short fades keep the sweep and the tone free of clicks at their ends.
  const int64_t fade = s.kind == "impulse" ? 0 : std::min<int64_t>(length / 2, std::llround(0.01 * s.rate));
  // The fixed seed makes the noise repeatable from run to run.
  std::mt19937 noise(20240613);
  std::vector<float> frames;
  // Blocks keep memory use small: an hour at 384000 Hz is over 1.3 billion frames.
  for (int64_t start = 0; start < length; start += 4096) {
    const int64_t n = std::min<int64_t>(4096, length - start);
    frames.assign(n * s.channels, 0.0f);
    for (int64_t i = 0; i < n; ++i) {
      const int64_t at = start + i;
      double env = 1;
      // With 8 samples and a fade of 4 the envelope is 0, 0.25, 0.5, 0.75, 0.75, 0.5, 0.25, 0.
      if (fade > 0) env = std::min({1.0, static_cast<double>(at) / fade, static_cast<double>(length - 1 - at) / fade});
      for (int c = 0; c < s.channels; ++c)
        frames[i * s.channels + c] = static_cast<float>(gain * env * sampleAt(s, at, length, noise));
    }
    writer.write(frames.data(), n);
  }
  // The file must be finished before it is committed; a Failure on the way skips the commit.
  writer.close();
  file.commit();
}

}  // namespace

int main(int argc, char** argv) {
  Signal s;
  CLI::App app{"quillsignal: writes a test signal for quillrender.", "quillsignal"};
  app.add_option("OUT", s.out, "output file; .wav gives 32-bit float WAV, .flac 24-bit FLAC, .aiff float AIFF")
      ->required()
      ->type_name("FILE");
  // sampleAt treats a kind it does not know as a sweep, so a kind added here needs a branch there.
  app.add_option("--kind", s.kind, "sweep (20 Hz to 20 kHz, exponential), noise (white), tone or impulse")
      ->check(CLI::IsMember({"sweep", "noise", "tone", "impulse"}))
      ->type_name("KIND");
  app.add_option("--seconds", s.seconds, "length in seconds, 0.001 to 3600 (default 5)")
      ->check(CLI::Range(0.001, 3600.0))
      ->type_name("S");
  app.add_option("--rate", s.rate, "sample rate, 8000 to 384000 Hz (default 48000)")
      ->check(CLI::Range(8000.0, 384000.0))
      ->type_name("HZ");
  app.add_option("--channels", s.channels, "channels, each the same signal, 1 to 16 (default 1)")
      ->check(CLI::Range(1, 16))
      ->type_name("N");
  app.add_option("--frequency", s.frequency, "frequency of the tone, 1 to 100000 Hz (default 1000)")
      ->check(CLI::Range(1.0, 100000.0))
      ->type_name("HZ");
  app.add_option("--level", s.level, "peak level, -120 to 0 dBFS (default -6)")
      ->check(CLI::Range(-120.0, 0.0))
      ->type_name("DBFS");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help as a ParseError too; exit prints the message and returns 0 for help,
    // and any other result becomes exitUsage.
    return app.exit(e) == 0 ? exitOk : exitUsage;
  }
  try {
    write(s);
  } catch (const Failure& f) {
    std::cerr << "quillsignal: " << f.what() << "\n";
    return f.code;
  }
  std::cout << "quillsignal: " << s.out << ": " << s.kind << ", " << s.seconds << " s, " << s.rate << " Hz, "
            << s.channels << " ch\n";
  return exitOk;
}
