// Signals, comparisons and expected facts for the LV2 host test scripts.
//   lv2_check signal FILE.wav N [SEED [GAIN]]
//                                       writes the test signal, times GAIN, as a mono float WAV at 48000 Hz
//   lv2_check reference FILE.wav SETTING N [SEED]
//                                       writes the reference filter's output for the signal, SETTING one
//                                       of defaults, lowpass, highpass (fixed coefficient bits)
//   lv2_check same GOT WANT WHAT        checks two renders (.wav, or raw floats) are bit-identical
//   lv2_check recorded GOT WANT WHAT    the same for a recording that starts late: GOT from its first
//                                       sample that is not zero, as long as WANT
//   lv2_check presets                   prints the factory presets: label, then the six values
//   lv2_check ports                     prints the control ports: symbol, min, max, default
//   lv2_check lv2info FILE              checks lv2info's description of the plug-in
//   lv2_check controls FILE WANT...     checks jalv's control listings (see checkControls)
// Prints "FAIL: ..." for each failed check and exits 1 if there was one.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "factory_presets_expected.h"
#include "filter_reference.h"
#include "lv2_ports_expected.h"
#include "wav_file.h"

namespace {

int failures = 0;

void fail(const std::string& what) {
  ++failures;
  std::printf("FAIL: %s\n", what.c_str());
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string fixed(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

const ref::ExpectedPreset* presetNamed(const std::string& name) {
  for (const auto& p : ref::expectedPresets)
    if (name == p.name) return &p;
  return nullptr;
}

int same(const char* got, const char* want, const char* what, bool recorded = false) {
  std::vector<float> a, b;
  std::string e = wav::read(got, &a);
  if (e.empty()) e = wav::read(want, &b);
  if (e.empty() && recorded) {
    // Zero before the signal arrives, then the signal's length.
    size_t start = 0;
    while (start < a.size() && ref::floatToBits(a[start]) == 0) ++start;
    a.erase(a.begin(), a.begin() + static_cast<long>(start));
    if (a.size() > b.size()) a.resize(b.size());
    std::printf("recorded: %s starts at sample %zu\n", what, start);
  }
  if (!e.empty()) {
    fail(std::string(what) + ": " + e);
  } else if (a.size() != b.size()) {
    fail(std::string(what) + ": " + std::to_string(a.size()) + " samples, expected " + std::to_string(b.size()));
  } else if (a.empty()) {
    fail(std::string(what) + ": no samples");
  } else {
    const long at = ref::firstDifference(a.data(), b.data(), a.size());
    if (at >= 0) {
      char text[160];
      std::snprintf(text, sizeof text, ": sample %ld is %.9g (0x%08X), expected %.9g (0x%08X)", at, a[at],
                    ref::floatToBits(a[at]), b[at], ref::floatToBits(b[at]));
      fail(what + std::string(text));
    } else {
      std::printf("same: %s (%zu samples)\n", what, a.size());
    }
  }
  return failures ? 1 : 0;
}

// lv2info prints "\tKey:   value" lines, continuation lines indented
// further, a block per port headed "\tPort N:".
struct Info {
  std::map<std::string, std::vector<std::string>> head;
  std::vector<std::map<std::string, std::vector<std::string>>> ports;
};

Info parseInfo(std::istream& in) {
  Info info;
  std::map<std::string, std::vector<std::string>>* section = &info.head;
  std::string line, key;
  while (std::getline(in, line)) {
    const std::string t = trim(line);
    if (t.empty()) continue;
    if (t.rfind("Port ", 0) == 0 && t.back() == ':') {
      info.ports.emplace_back();
      section = &info.ports.back();
      key.clear();
      continue;
    }
    // A key is words of letters before a colon that ends the word.
    const size_t colon = t.find(':');
    const bool keyed = colon != std::string::npos && colon > 0 && (colon + 1 == t.size() || t[colon + 1] == ' ') &&
                       t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ") >= colon;
    if (keyed) {
      key = t.substr(0, colon);
      const std::string value = trim(t.substr(colon + 1));
      (*section)[key];
      if (!value.empty()) (*section)[key].push_back(value);
    } else if (!key.empty()) {
      (*section)[key].push_back(t);
    }
  }
  return info;
}

bool has(const std::vector<std::string>& values, const std::string& v) {
  for (const auto& x : values)
    if (x == v) return true;
  return false;
}

std::string one(std::map<std::string, std::vector<std::string>>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() || it->second.size() != 1 ? "(none)" : it->second[0];
}

int checkInfo(const char* path) {
  std::ifstream file(path);
  if (!file) {
    fail(std::string("cannot read ") + path);
    return 1;
  }
  Info info = parseInfo(file);
  if (one(info.head, "Name") != ref::lv2Name) fail("Name is " + one(info.head, "Name"));
  const std::vector<std::string>& presets = info.head["Presets"];
  if (presets.size() != std::size(ref::expectedPresets))
    fail("lv2info lists " + std::to_string(presets.size()) + " presets, expected " +
         std::to_string(std::size(ref::expectedPresets)));
  for (const auto& p : ref::expectedPresets)
    if (!has(presets, p.name)) fail(std::string("preset missing: ") + p.name);
  if (!has(info.head["Optional Features"], "http://lv2plug.in/ns/lv2core#hardRTCapable"))
    fail("hardRTCapable is not an optional feature");
  if (info.head.count("Required Features")) fail("the plug-in requires features");
  if (info.ports.size() != std::size(ref::lv2Ports))
    fail("lv2info lists " + std::to_string(info.ports.size()) + " ports, expected 8");
  const std::string lv2 = "http://lv2plug.in/ns/lv2core#";
  for (size_t i = 0; i < info.ports.size() && i < std::size(ref::lv2Ports); ++i) {
    auto& got = info.ports[i];
    const ref::ExpectedPort& want = ref::lv2Ports[i];
    const std::string at = "port " + std::to_string(i) + " ";
    const auto& types = got["Type"];
    const bool audio = want.kind != ref::PortKind::control;
    if (!has(types, lv2 + (audio ? "AudioPort" : "ControlPort")) ||
        !has(types, lv2 + (want.kind == ref::PortKind::audioOut ? "OutputPort" : "InputPort")) || types.size() != 2)
      fail(at + "has the wrong type");
    if (one(got, "Symbol") != want.symbol) fail(at + "symbol " + one(got, "Symbol"));
    if (one(got, "Name") != want.name) fail(at + "name " + one(got, "Name"));
    if (audio) continue;
    const struct {
      const char* key;
      double value;
    } numbers[] = {{"Minimum", want.min}, {"Maximum", want.max}, {"Default", want.def}};
    for (const auto& n : numbers)
      if (one(got, n.key) != fixed(n.value))
        fail(at + n.key + " " + one(got, n.key) + ", expected " + fixed(n.value));
    const bool log = has(got["Properties"], "http://lv2plug.in/ns/ext/port-props#logarithmic");
    if (log != want.logarithmic) fail(at + (log ? "is" : "is not") + " logarithmic");
  }
  if (!failures) std::printf("lv2info: the name, %zu ports and %zu presets as expected\n", info.ports.size(), presets.size());
  return failures ? 1 : 0;
}

// jalv prints every control as "symbol = value" (%f) at start and for each
// "controls" command; its prompt "> " may stand before a line. A listing is
// the six controls on consecutive lines in port order. The last listings in
// FILE must hold, in turn, what each WANT names: "defaults", a preset's
// label, or "+symbol=value,..." for the values before with those changed.
int checkControls(const char* path, int count, char** wants) {
  std::ifstream file(path);
  std::vector<std::vector<std::string>> listings;
  std::vector<std::string> current;
  std::string line;
  while (std::getline(file, line)) {
    while (line.rfind("> ", 0) == 0) line.erase(0, 2);
    const size_t eq = line.find(" = ");
    const std::string symbol = eq == std::string::npos ? "" : line.substr(0, eq);
    if (symbol == ref::lv2Ports[ref::lv2FirstControl].symbol) current.clear();
    if (current.size() < 6 && symbol == ref::lv2Ports[ref::lv2FirstControl + current.size()].symbol) {
      current.push_back(trim(line.substr(eq + 3)));
      if (current.size() == 6) listings.push_back(current);
    } else {
      current.assign(7, "");  // broken off: wait for the next first control
    }
  }
  if (static_cast<int>(listings.size()) < count) {
    fail("jalv printed " + std::to_string(listings.size()) + " control listings, expected " + std::to_string(count));
    return 1;
  }
  double values[6];
  for (int c = 0; c < 6; ++c) values[c] = ref::lv2Ports[ref::lv2FirstControl + c].def;
  const size_t first = listings.size() - static_cast<size_t>(count);
  for (int k = 0; k < count; ++k) {
    const std::string want = wants[k];
    if (want[0] == '+') {
      std::stringstream items(want.substr(1));
      std::string item;
      while (std::getline(items, item, ',')) {
        const size_t eq = item.find('=');
        for (int c = 0; c < 6; ++c)
          if (item.substr(0, eq) == ref::lv2Ports[ref::lv2FirstControl + c].symbol)
            values[c] = std::strtod(item.c_str() + eq + 1, nullptr);
      }
    } else if (const ref::ExpectedPreset* p = presetNamed(want)) {
      for (int c = 0; c < 6; ++c) values[c] = p->plain[c];
    } else if (want != "defaults") {
      fail("no expected preset named " + want);
    }
    for (int c = 0; c < 6; ++c) {
      const std::string expected = fixed(static_cast<float>(values[c])), got = listings[first + k][c];
      if (got != expected)
        fail(want + ": " + ref::lv2Ports[ref::lv2FirstControl + c].symbol + " = " + got + ", expected " + expected);
    }
  }
  if (!failures) std::printf("controls: %d listings as expected\n", count);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "signal" && argc >= 4 && argc <= 6) {
    const size_t n = std::strtoul(argv[3], nullptr, 10);
    const uint32_t seed = argc >= 5 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 12345u;
    const float gain = argc == 6 ? std::strtof(argv[5], nullptr) : 1.0f;
    std::vector<float> x = ref::testSignal(n, seed);
    for (float& v : x) v *= gain;
    if (!wav::write(argv[2], x, 48000)) fail(std::string("cannot write ") + argv[2]);
    return failures ? 1 : 0;
  }
  if (cmd == "reference" && (argc == 5 || argc == 6)) {
    const std::string setting = argv[3];
    const size_t n = std::strtoul(argv[4], nullptr, 10);
    const uint32_t seed = argc == 6 ? static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)) : 12345u;
    const ref::Setting s = setting == "lowpass"    ? ref::lowpass48k()
                           : setting == "highpass" ? ref::highpass48k()
                                                   : ref::passthrough48k();
    if (setting != "defaults" && setting != "lowpass" && setting != "highpass") fail("no setting " + setting);
    if (!wav::write(argv[2], ref::render(s.coeffs, ref::testSignal(n, seed)), 48000))
      fail(std::string("cannot write ") + argv[2]);
    return failures ? 1 : 0;
  }
  if (cmd == "same" && argc == 5) return same(argv[2], argv[3], argv[4]);
  if (cmd == "recorded" && argc == 5) return same(argv[2], argv[3], argv[4], true);
  if (cmd == "presets" && argc == 2) {
    for (const auto& p : ref::expectedPresets) {
      std::printf("%s", p.name);
      for (double v : p.plain) std::printf("\t%.17g", v);
      std::printf("\n");
    }
    return 0;
  }
  if (cmd == "ports" && argc == 2) {
    for (const auto& p : ref::lv2Ports)
      if (p.kind == ref::PortKind::control)
        std::printf("%s\t%.17g\t%.17g\t%.17g\t%s\n", p.symbol, p.min, p.max, p.def, p.hz ? "hz" : "-");
    return 0;
  }
  if (cmd == "lv2info" && argc == 3) return checkInfo(argv[2]);
  if (cmd == "controls" && argc >= 3) return checkControls(argv[2], argc - 3, argv + 3);
  std::fprintf(stderr, "usage: lv2_check signal|reference|same|recorded|presets|ports|lv2info|controls ...\n");
  return 2;
}
