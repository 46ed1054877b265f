// The magnitude response drawn as an SVG plot: dB over a log-frequency axis.
#pragma once

#include <string>

#include "tools/render/response.h"

struct PlotLabels {
  std::string title;     // first line above the plot
  std::string subtitle;  // the settings
  double cutoff;         // Hz, marked on the curve
  double cutoffGainDb;
};

std::string responseSvg(const ResponseCurve& curve, const PlotLabels& labels);
