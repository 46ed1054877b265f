/*
 * Builds SVG text for response curves, either as one large picture or as a sheet with three cells
 * to a row. Both go through the same plot function, which takes sizes and position from a Layout
 * and maps frequencies and gains to coordinates with a Scale. Later elements paint over earlier
 * ones, so the background comes first, then the grid, the frame, the cutoff marker and finally the
 * curve. Coordinates count from the corner of the whole picture, in the sheet's cells as well.
 */
#include "tools/render/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr char font[] = "DejaVu Sans, Verdana, Arial, sans-serif";

// Where one plot goes and how large its lettering is: the whole picture of
// --response, or one cell of the factory presets' sheet.
struct Layout {
  double x, y, width, height;          // the cell
  double left, right, top, bottom;     // margins around the plot area
  double titleSize, subtitleSize, labelSize, axisSize;
  double titleY, subtitleY;            // baselines, from the cell's top
  double tickGap, tickShift;           // frequency labels below the plot, gain labels' shift down
  double axisGap, axisX, captionY;     // axis titles from the cell's bottom and left, cutoff caption
  std::string id;                      // makes the clip path's name unique
  double plotX() const { return x + left; }
  double plotY() const { return y + top; }
  double plotW() const { return width - left - right; }
  double plotH() const { return height - top - bottom; }
};

// Values follow the order of Layout's fields. The plot area starts at (82, 84) and is 960 - 82 -
// 34 = 844 wide and 560 - 84 - 66 = 410 high.
const Layout wholePicture = {0, 0, 960, 560, 82, 34, 84, 66, 20, 14, 13, 14, 34, 60, 20, 4.5, 18, 24, 18, "plot"};

// A tenth of a unit is fine enough for drawing and keeps the curve's long point list short.
std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Meant for text between tags. Quotes pass unchanged, so the result does not belong inside an
// attribute value.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// Minus signs set as U+2212, which reads better than a hyphen next to digits.
std::string minus(const std::string& s) { return !s.empty() && s[0] == '-' ? "\u2212" + s.substr(1) : s; }

// Gives a plus to gains above zero and none to zero itself: 2.5 becomes "+2.5". dbText has already
// dropped the minus of a rounded zero, so one comparison with "0.0" is enough.
std::string signedDb(double db) {
  const std::string t = dbText(db, 1);
  return t[0] == '-' ? minus(t) : t == "0.0" ? t : "+" + t;
}

std::string frequencyLabel(double f) {
  char text[16];
  if (f >= 1000)
    std::snprintf(text, sizeof text, "%gk", f / 1000);
  else
    std::snprintf(text, sizeof text, "%g", f);
  return text;
}

std::string fontAttrs(double size, const char* fill) {
  char number[16];
  std::snprintf(number, sizeof number, "%g", size);
  return std::string("font-family=\"") + font + "\" font-size=\"" + number + "\" fill=\"" + fill + "\"";
}

// Escapes body but inserts attrs as it stands, so callers pass plain text in the first and
// finished markup in the second.
std::string text(double x, double y, const std::string& body, const std::string& attrs) {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" " + attrs + ">" + escape(body) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& attrs) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" " + attrs +
         "/>\n";
}

std::string rect(const Layout& l, const std::string& attrs) {
  return "<rect x=\"" + num(l.plotX()) + "\" y=\"" + num(l.plotY()) + "\" width=\"" + num(l.plotW()) +
         "\" height=\"" + num(l.plotH()) + "\" " + attrs + "/>\n";
}

struct Scale {
  // Only a reference, so the Layout must outlive the Scale.
  const Layout& l;
  double fLo, fHi, dbLo, dbHi;
  // Logarithmic: with a range of 20 to 20000 Hz, 200 Hz lies a third of the way across.
  double x(double f) const { return l.plotX() + l.plotW() * std::log(f / fLo) / std::log(fHi / fLo); }
  // SVG's y grows downwards, so dbHi maps to the top edge and dbLo to the bottom.
  double y(double db) const { return l.plotY() + l.plotH() * (dbHi - db) / (dbHi - dbLo); }
};

// A range that shows the whole curve with some room, on whole grid steps (so
// that 0 dB is a grid line), at most about 96 dB deep so that a deep notch
// does not flatten the rest.
Scale scaleFor(const ResponseCurve& curve, const Layout& l, double* step) {
  // Starting at 0 keeps 0 dB in the range, and gives a usable range even if no gain is finite.
  double lo = 0, hi = 0;
  for (double g : curve.gainDb)
    if (std::isfinite(g)) {
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
  const double top = std::max(6.0, hi + 3);
  // At least 30 dB deep. A curve from 0 down to -80 dB has top 6 and bottom -83; that is over 48
  // dB, so the step is 12 and the range becomes -84 to 12.
  const double bottom = std::max(std::min(top - 30, lo - 3), top - 96);
  *step = top - bottom > 48 ? 12 : 6;
  // Rounding outwards to whole steps can make the range somewhat deeper than 96 dB.
  return {l, 20.0, curve.rate / 2, std::floor(bottom / *step) * *step, std::ceil(top / *step) * *step};
}

// Leaves the svg element open, so the caller has to append the closing tag. The white rectangle is
// there because an SVG has no background of its own.
std::string svgHead(double width, double height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) + " " + num(height) +
         "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

std::string plot(const ResponseCurve& curve, const PlotLabels& labels, const Layout& l) {
  double step;
  const Scale s = scaleFor(curve, l, &step);
  const std::string small = fontAttrs(l.labelSize, "#333");
  const double top = l.plotY(), bottom = l.plotY() + l.plotH(), left = l.plotX(), right = l.plotX() + l.plotW();
  std::string svg;
  // Ids are shared by the whole document, so each cell needs its own, or curves would be clipped
  // to another cell's area.
  svg += "<clipPath id=\"" + l.id + "\">" + rect(l, "") + "</clipPath>\n";
  svg += rect(l, "fill=\"#fbfbfd\"");

  // Titles.
  svg += text(left, l.y + l.titleY, labels.title, fontAttrs(l.titleSize, "#111") + " font-weight=\"bold\"");
  svg += text(left, l.y + l.subtitleY, labels.subtitle, fontAttrs(l.subtitleSize, "#444"));

  // Frequency grid: every 1-9 multiple of a decade, labels at 1, 2 and 5.
  for (double decade = 10; decade <= s.fHi; decade *= 10)
    for (int m = 1; m <= 9; ++m) {
      const double f = decade * m;
      // Drops the multiples outside the axis: 10 Hz at the lower end and, at a rate of 48000 Hz,
      // 30000 Hz and up.
      if (f < s.fLo || f > s.fHi) continue;
      const double x = s.x(f);
      svg += line(x, top, x, bottom,
                  m == 1 ? "stroke=\"#c4c4cc\" stroke-width=\"1\"" : "stroke=\"#e6e6ec\" stroke-width=\"1\"");
      if (m == 1 || m == 2 || m == 5)
        svg += text(x, bottom + l.tickGap, frequencyLabel(f), small + " text-anchor=\"middle\"");
    }
  // Gain grid.
  for (double db = s.dbLo; db <= s.dbHi + 1e-9; db += step) {
    // The range starts on a multiple of step and both are whole numbers, so db hits 0 exactly and
    // the comparison for the darker line works.
    const double y = s.y(db);
    svg += line(left, y, right, y,
                db == 0 ? "stroke=\"#8a8a94\" stroke-width=\"1.2\"" : "stroke=\"#dedee6\" stroke-width=\"1\"");
    char label[16];
    std::snprintf(label, sizeof label, db > 0 ? "+%g" : "%g", db);
    svg += text(left - 8, y + l.tickShift, minus(label), small + " text-anchor=\"end\"");
  }
  svg += rect(l, "fill=\"none\" stroke=\"#6b6b76\" stroke-width=\"1\"");

  // Axis titles.
  const std::string axis = fontAttrs(l.axisSize, "#222");
  svg += text(left + l.plotW() / 2, l.y + l.height - l.axisGap, "Frequency (Hz)",
              axis + " text-anchor=\"middle\"");
  // Written out by hand because it is placed by a transform: moved to its anchor first, then
  // turned to read upwards.
  svg += "<text transform=\"translate(" + num(l.x + l.axisX) + " " + num(top + l.plotH() / 2) +
         ") rotate(-90)\" " + axis + " text-anchor=\"middle\">Gain (dB)</text>\n";

  // Cutoff marker.
  if (labels.cutoff >= s.fLo && labels.cutoff <= s.fHi) {
    const double x = s.x(labels.cutoff);
    svg += line(x, top, x, bottom, "stroke=\"#d9480f\" stroke-width=\"1.4\" stroke-dasharray=\"6 4\"");
    char caption[96];
    std::snprintf(caption, sizeof caption, "cutoff %.6g Hz, %s dB", labels.cutoff,
                  signedDb(labels.cutoffGainDb).c_str());
    // Past 72% of the width the caption moves to the left of the marker, so that it does not run
    // over the right edge.
    const bool flip = x > left + l.plotW() * 0.72;
    svg += text(flip ? x - 8 : x + 8, top + l.captionY, caption,
                fontAttrs(l.labelSize, "#d9480f") + " text-anchor=\"" + (flip ? "end" : "start") + "\"");
    // The dot has no clip path, so it is left out when its gain is outside the range.
    if (std::isfinite(labels.cutoffGainDb) && labels.cutoffGainDb >= s.dbLo && labels.cutoffGainDb <= s.dbHi)
      svg += "<circle cx=\"" + num(x) + "\" cy=\"" + num(s.y(labels.cutoffGainDb)) +
             "\" r=\"4\" fill=\"#d9480f\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>\n";
  }

  // The curve, clipped to the plot; silent bins sit below the bottom edge.
  std::string points;
  for (size_t i = 0; i < curve.frequency.size(); ++i) {
    const double g = std::isfinite(curve.gainDb[i]) ? curve.gainDb[i] : s.dbLo - 20;
    // The same floor holds for finite gains, so a very deep notch does not produce far-off
    // coordinates.
    points += num(s.x(curve.frequency[i])) + "," + num(s.y(std::max(g, s.dbLo - 20))) + " ";
  }
  svg += "<polyline clip-path=\"url(#" + l.id +
         ")\" fill=\"none\" stroke=\"#1864ab\" stroke-width=\"2.4\" stroke-linejoin=\"round\" points=\"" + points +
         "\"/>\n";
  return svg;
}

}  // namespace

std::string responseSvg(const ResponseCurve& curve, const PlotLabels& labels) {
  return svgHead(wholePicture.width, wholePicture.height) + plot(curve, labels, wholePicture) + "</svg>\n";
}

std::string sheetSvg(const std::string& title, const std::vector<SheetPlot>& plots) {
  constexpr int columns = 3;
  constexpr double cellW = 480, cellH = 300, head = 56;
  // Rounds up: 7 plots need 3 rows, which makes the picture 56 + 900 = 956 high. Without plots
  // only the title strip is left.
  const int rows = static_cast<int>((plots.size() + columns - 1) / columns);
  std::string svg = svgHead(columns * cellW, head + rows * cellH);
  svg += text(24, 36, title, fontAttrs(20, "#111") + " font-weight=\"bold\"");
  for (size_t i = 0; i < plots.size(); ++i) {
    // Cells fill row by row: plot 4 is in column 1 of row 1, at x = 480 and y = 56 + 300 = 356.
    // The margins leave a plot area of 402 by 202.
    const Layout cell = {(i % columns) * cellW, head + static_cast<double>(i / columns) * cellH, cellW, cellH,
                         60, 18, 54, 44, 15, 10.5, 10.5, 11, 20, 38, 16, 3.5, 10, 16, 14,
                         "plot" + std::to_string(i)};
    // Viewers that support it show a group's title as a tooltip, which is how the description
    // appears without taking up room in the cell.
    svg += "<g>\n<title>" + escape(plots[i].description) + "</title>\n" + plot(plots[i].curve, plots[i].labels, cell) +
           "</g>\n";
  }
  return svg + "</svg>\n";
}
