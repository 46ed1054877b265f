/*
 * Redraws a one-line bar in place on standard error and wipes it at the end; if the constructor
 * finds no terminal or too short an input, update and finish do nothing.
 */
#include "tools/render/progress.h"

#include <unistd.h>

#include <cstdio>

Progress::Progress(int64_t totalFrames, double rate, double minSeconds)
    : total_(totalFrames),
      rate_(rate),
      active_(isatty(STDERR_FILENO) && totalFrames > 0 && static_cast<double>(totalFrames) / rate > minSeconds) {}

Progress::~Progress() { finish(); }

void Progress::update(int64_t frames) {
  if (!active_) return;
  const auto now = std::chrono::steady_clock::now();
  // Limits redraws to ten a second, but the final count is drawn at once so that the bar reaches
  // 100%.
  if (frames < total_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  constexpr int width = 40;
  const double part = static_cast<double>(frames) / static_cast<double>(total_);
  const int filled = static_cast<int>(part * width);
  char bar[width + 1];
  for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
  bar[width] = 0;
  std::fprintf(stderr, "\r[%s] %3d%%  %.1f / %.1f s", bar, static_cast<int>(part * 100),
               static_cast<double>(frames) / rate_, static_cast<double>(total_) / rate_);
  std::fflush(stderr);
}

void Progress::finish() {
  if (!active_) return;
  std::fprintf(stderr, "\r%*s\r", 70, "");
  std::fflush(stderr);
  // Keeps the destructor from wiping the line again after an explicit finish.
  active_ = false;
}
