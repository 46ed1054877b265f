// A progress bar on standard error, shown only on a terminal and only for
// inputs long enough to be worth watching.
#pragma once

#include <chrono>
#include <cstdint>

class Progress {
 public:
  // Active when standard error is a terminal and the input lasts over `minSeconds`.
  Progress(int64_t totalFrames, double rate, double minSeconds = 3.0);
  ~Progress();
  bool active() const { return active_; }
  void update(int64_t frames);
  // Clears the bar's line.
  void finish();

 private:
  int64_t total_;
  double rate_;
  bool active_;
  std::chrono::steady_clock::time_point last_{};
};
