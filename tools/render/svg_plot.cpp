#include "tools/render/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double width = 960, height = 560;
constexpr double left = 82, right = 34, top = 84, bottom = 66;
constexpr double plotW = width - left - right, plotH = height - top - bottom;
constexpr char font[] = "DejaVu Sans, Verdana, Arial, sans-serif";

std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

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

std::string text(double x, double y, const std::string& body, const std::string& attrs) {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" " + attrs + ">" + escape(body) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& attrs) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" " + attrs +
         "/>\n";
}

struct Scale {
  double fLo, fHi, dbLo, dbHi;
  double x(double f) const { return left + plotW * std::log(f / fLo) / std::log(fHi / fLo); }
  double y(double db) const { return top + plotH * (dbHi - db) / (dbHi - dbLo); }
};

// A range that shows the whole curve with some room, on whole grid steps (so
// that 0 dB is a grid line), at most about 96 dB deep so that a deep notch
// does not flatten the rest.
Scale scaleFor(const ResponseCurve& curve, double* step) {
  double lo = 0, hi = 0;
  for (double g : curve.gainDb)
    if (std::isfinite(g)) {
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
  const double top = std::max(6.0, hi + 3);
  const double bottom = std::max(std::min(top - 30, lo - 3), top - 96);
  *step = top - bottom > 48 ? 12 : 6;
  return {20.0, curve.rate / 2, std::floor(bottom / *step) * *step, std::ceil(top / *step) * *step};
}

}  // namespace

std::string responseSvg(const ResponseCurve& curve, const PlotLabels& labels) {
  double step;
  const Scale s = scaleFor(curve, &step);
  const std::string small = std::string("font-family=\"") + font + "\" font-size=\"13\" fill=\"#333\"";
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
         "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<clipPath id=\"plot\"><rect x=\"" + num(left) + "\" y=\"" + num(top) + "\" width=\"" + num(plotW) +
         "\" height=\"" + num(plotH) + "\"/></clipPath>\n";
  svg += "<rect x=\"" + num(left) + "\" y=\"" + num(top) + "\" width=\"" + num(plotW) + "\" height=\"" + num(plotH) +
         "\" fill=\"#fbfbfd\"/>\n";

  // Titles.
  svg += text(left, 34, labels.title,
              std::string("font-family=\"") + font + "\" font-size=\"20\" font-weight=\"bold\" fill=\"#111\"");
  svg += text(left, 60, labels.subtitle, std::string("font-family=\"") + font + "\" font-size=\"14\" fill=\"#444\"");

  // Frequency grid: every 1-9 multiple of a decade, labels at 1, 2 and 5.
  for (double decade = 10; decade <= s.fHi; decade *= 10)
    for (int m = 1; m <= 9; ++m) {
      const double f = decade * m;
      if (f < s.fLo || f > s.fHi) continue;
      const double x = s.x(f);
      svg += line(x, top, x, top + plotH,
                  m == 1 ? "stroke=\"#c4c4cc\" stroke-width=\"1\"" : "stroke=\"#e6e6ec\" stroke-width=\"1\"");
      if (m == 1 || m == 2 || m == 5)
        svg += text(x, top + plotH + 20, frequencyLabel(f), small + " text-anchor=\"middle\"");
    }
  // Gain grid.
  for (double db = s.dbLo; db <= s.dbHi + 1e-9; db += step) {
    const double y = s.y(db);
    svg += line(left, y, left + plotW, y,
                db == 0 ? "stroke=\"#8a8a94\" stroke-width=\"1.2\"" : "stroke=\"#dedee6\" stroke-width=\"1\"");
    char label[16];
    std::snprintf(label, sizeof label, db > 0 ? "+%g" : "%g", db);
    svg += text(left - 8, y + 4.5, minus(label), small + " text-anchor=\"end\"");
  }
  svg += "<rect x=\"" + num(left) + "\" y=\"" + num(top) + "\" width=\"" + num(plotW) + "\" height=\"" + num(plotH) +
         "\" fill=\"none\" stroke=\"#6b6b76\" stroke-width=\"1\"/>\n";

  // Axis titles.
  const std::string axis = std::string("font-family=\"") + font + "\" font-size=\"14\" fill=\"#222\"";
  svg += text(left + plotW / 2, height - 18, "Frequency (Hz)", axis + " text-anchor=\"middle\"");
  svg += "<text transform=\"translate(24 " + num(top + plotH / 2) + ") rotate(-90)\" " + axis +
         " text-anchor=\"middle\">Gain (dB)</text>\n";

  // Cutoff marker.
  if (labels.cutoff >= s.fLo && labels.cutoff <= s.fHi) {
    const double x = s.x(labels.cutoff);
    svg += line(x, top, x, top + plotH, "stroke=\"#d9480f\" stroke-width=\"1.4\" stroke-dasharray=\"6 4\"");
    char caption[96];
    std::snprintf(caption, sizeof caption, "cutoff %.6g Hz, %s dB", labels.cutoff,
                  signedDb(labels.cutoffGainDb).c_str());
    const bool flip = x > left + plotW * 0.72;
    svg += text(flip ? x - 8 : x + 8, top + 18, caption,
                std::string("font-family=\"") + font + "\" font-size=\"13\" fill=\"#d9480f\" text-anchor=\"" +
                    (flip ? "end" : "start") + "\"");
    if (std::isfinite(labels.cutoffGainDb) && labels.cutoffGainDb >= s.dbLo && labels.cutoffGainDb <= s.dbHi)
      svg += "<circle cx=\"" + num(x) + "\" cy=\"" + num(s.y(labels.cutoffGainDb)) +
             "\" r=\"4\" fill=\"#d9480f\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>\n";
  }

  // The curve, clipped to the plot; silent bins sit below the bottom edge.
  std::string points;
  for (size_t i = 0; i < curve.frequency.size(); ++i) {
    const double g = std::isfinite(curve.gainDb[i]) ? curve.gainDb[i] : s.dbLo - 20;
    points += num(s.x(curve.frequency[i])) + "," + num(s.y(std::max(g, s.dbLo - 20))) + " ";
  }
  svg +=
      "<polyline clip-path=\"url(#plot)\" fill=\"none\" stroke=\"#1864ab\" stroke-width=\"2.4\" "
      "stroke-linejoin=\"round\" points=\"" +
      points + "\"/>\n";
  svg += "</svg>\n";
  return svg;
}
