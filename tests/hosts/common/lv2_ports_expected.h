// The LV2 edition's ports as hosts must see them, written down here on their
// own: index order, symbol, name, range and default, the unit and whether the
// port is logarithmic. Symbols never change once released (hosts save values
// by symbol and automation by index). Shares nothing with the product's tables.
#pragma once

namespace ref {

enum class PortKind { audioIn, audioOut, control };

struct ExpectedPort {
  PortKind kind;
  const char* symbol;
  const char* name;
  double min, max, def;
  bool logarithmic;
  bool hz;
};

inline constexpr const char* lv2Name = "Fernstride 2nd-order IIR filter example";

inline constexpr ExpectedPort lv2Ports[] = {
    {PortKind::audioIn, "in", "Input", 0, 0, 0, false, false},
    {PortKind::audioOut, "out", "Output", 0, 0, 0, false, false},
    {PortKind::control, "cutoff", "Cutoff", 20, 20000, 1000, true, true},
    {PortKind::control, "q", "Q", 0.5, 10, 0.5, false, false},
    {PortKind::control, "input", "Input coefficient", -1, 1, 1, false, false},
    {PortKind::control, "lowpass", "Lowpass coefficient", -1, 1, 0, false, false},
    {PortKind::control, "bandpass", "Bandpass coefficient", -1, 1, 0, false, false},
    {PortKind::control, "highpass", "Highpass coefficient", -1, 1, 0, false, false},
};

// Control ports start here; the six controls follow in the order of the
// presets' values.
inline constexpr int lv2FirstControl = 2;

}  // namespace ref
