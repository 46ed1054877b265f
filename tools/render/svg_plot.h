// The magnitude response drawn as an SVG plot: dB over a log-frequency axis.
#pragma once

#include <string>
#include <vector>

#include "tools/render/response.h"

struct PlotLabels {
  std::string title;     // first line above the plot
  std::string subtitle;  // the settings
  double cutoff;         // Hz, marked on the curve
  double cutoffGainDb;
};

std::string responseSvg(const ResponseCurve& curve, const PlotLabels& labels);

// One small plot of a sheet, with a line of description shown on hovering.
struct SheetPlot {
  ResponseCurve curve;
  PlotLabels labels;
  std::string description;
};

// Several small plots in the style of responseSvg, three to a row, under one title.
std::string sheetSvg(const std::string& title, const std::vector<SheetPlot>& plots);
