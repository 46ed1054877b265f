// Build-time program: writes the LV2 bundle's Turtle files from the product's
// own tables (parameters, product data, factory presets) and the version the
// build passes in, so that nothing in them is typed a second time.
//   qf_lv2_ttl BUNDLE   writes BUNDLE/manifest.ttl, quillfilter.ttl, presets.ttl
// The plug-in URI, the library's file name and the version numbers come as
// the compile definitions QF_LV2_URI, QF_LV2_BINARY, QF_LV2_MINOR_VERSION and
// QF_LV2_MICRO_VERSION.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "lv2/ports.h"
#include "params/parameters.h"
#include "params/product.h"
#include "tools/preset/factory_presets.h"

namespace {

std::string failure;  // the first thing that went wrong, for the message

void fail(const std::string& what) {
  if (failure.empty()) failure = what;
}

// A Turtle string literal: quotes, backslashes and line breaks escaped.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A title as UTF-8 (the tables hold UTF-16 without surrogates).
std::string utf8(const vst3::char16* text) {
  std::string out;
  for (int i = 0; i < 128 && text[i]; ++i) {
    const unsigned u = text[i];
    if (u >= 0xD800 && u < 0xE000) {
      fail("a title holds a surrogate pair");
    } else if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | u >> 6);
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | u >> 12);
      out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// A value as the binary32 it narrows to, written so that a host reading it as
// float (directly, or as double and then narrowing) gets exactly that float.
std::string number(double value) {
  const float f = static_cast<float>(value);
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text - 3, f);
  std::string out(text, result.ptr);
  const bool exact = static_cast<float>(std::strtod(out.c_str(), nullptr)) == f &&
                     std::strtof(out.c_str(), nullptr) == f;
  if (!exact) {
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    out = text;
  }
  if (!std::isfinite(f)) fail("a value is not finite");
  // A Turtle decimal or double, never an integer literal.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// The LV2 unit of a parameter's unit text; empty for none.
std::string unitFor(const std::string& units) {
  if (units.empty()) return "";
  if (units == "Hz") return "units:hz";
  fail("no LV2 unit for \"" + units + "\"");
  return "";
}

const char* const kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";

const std::string uri = QF_LV2_URI;

std::string presetUri(size_t number) { return uri + kPresetFragment + std::to_string(number); }

std::string manifest() {
  std::ostringstream t;
  t << kPrefixes;
  t << "<" << uri << ">\n  a lv2:Plugin ;\n  lv2:binary <" << QF_LV2_BINARY << "> ;\n"
    << "  rdfs:seeAlso <quillfilter.ttl> .\n";
  for (size_t i = 0; i < factoryPresets.size(); ++i)
    t << "\n<" << presetUri(i + 1) << ">\n  a pset:Preset ;\n  lv2:appliesTo <" << uri << "> ;\n"
      << "  rdfs:seeAlso <presets.ttl> .\n";
  return t.str();
}

std::string plugin() {
  std::ostringstream t;
  t << kPrefixes;
  t << "<" << uri << ">\n"
    << "  a lv2:Plugin, lv2:FilterPlugin, doap:Project ;\n"
    << "  doap:name " << literal(dataProductName) << " ;\n"
    << "  doap:maintainer [ foaf:name " << literal(dataVendor) << " ] ;\n"
    << "  lv2:minorVersion " << QF_LV2_MINOR_VERSION << " ;\n"
    << "  lv2:microVersion " << QF_LV2_MICRO_VERSION << " ;\n"
    << "  lv2:optionalFeature lv2:hardRTCapable ;\n"
    << "  lv2:port [\n";
  for (uint32_t i = 0; i < kPortFirstControl; ++i) {
    t << "    a lv2:AudioPort, " << (i == kPortAudioIn ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
      << "    lv2:index " << i << " ;\n"
      << "    lv2:symbol " << literal(audioPorts[i].symbol) << " ;\n"
      << "    lv2:name " << literal(audioPorts[i].name) << "\n  ] , [\n";
  }
  for (int k = 0; k < kParameterCount; ++k) {
    const ParameterData& record = parameterInData[parameterInfoToDataIndex[k]];
    t << "    a lv2:InputPort, lv2:ControlPort ;\n"
      << "    lv2:index " << kPortFirstControl + k << " ;\n"
      << "    lv2:symbol " << literal(controlPortSymbols[k]) << " ;\n"
      << "    lv2:name " << literal(utf8(parameterInfo[k].title)) << " ;\n"
      << "    lv2:default " << number(record.def) << " ;\n"
      << "    lv2:minimum " << number(record.min) << " ;\n"
      << "    lv2:maximum " << number(record.max);
    const std::string unit = unitFor(utf8(parameterInfo[k].units));
    if (!unit.empty()) t << " ;\n    units:unit " << unit;
    if (record.flags & kParameterLog) t << " ;\n    lv2:portProperty pprops:logarithmic";
    if (record.flags & (kParameterSwitch | kParameterSwitchAlt)) t << " ;\n    lv2:portProperty lv2:toggled";
    if (record.flags & kParameterInteger) t << " ;\n    lv2:portProperty lv2:integer";
    t << (k + 1 < kParameterCount ? "\n  ] , [\n" : "\n  ] .\n");
  }
  return t.str();
}

std::string presets() {
  std::ostringstream t;
  t << kPrefixes;
  for (size_t i = 0; i < factoryPresets.size(); ++i) {
    const FactoryPreset& preset = factoryPresets[i];
    t << (i ? "\n" : "") << "<" << presetUri(i + 1) << ">\n  a pset:Preset ;\n  lv2:appliesTo <" << uri << "> ;\n"
      << "  rdfs:label " << literal(preset.name) << " ;\n  lv2:port [\n";
    for (int k = 0; k < kParameterCount; ++k) {
      const ParameterData& record = parameterInData[parameterInfoToDataIndex[k]];
      // A host loads the value as it stands: it must be one the component keeps unchanged.
      if (static_cast<float>(parameterAdjust(record, preset.values[k])) != static_cast<float>(preset.values[k]))
        fail(std::string(preset.name) + ": value " + std::to_string(k) + " is outside its range");
      t << "    lv2:symbol " << literal(controlPortSymbols[k]) << " ;\n    pset:value " << number(preset.values[k])
        << (k + 1 < kParameterCount ? "\n  ] , [\n" : "\n  ] .\n");
    }
  }
  return t.str();
}

bool write(const std::string& bundle, const char* name, const std::string& text) {
  const std::string path = bundle + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "qf_lv2_ttl: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qf_lv2_ttl BUNDLE\n");
    return 2;
  }
  const std::string m = manifest(), p = plugin(), s = presets();
  if (!failure.empty()) {
    std::fprintf(stderr, "qf_lv2_ttl: %s\n", failure.c_str());
    return 1;
  }
  return write(argv[1], "manifest.ttl", m) && write(argv[1], "quillfilter.ttl", p) &&
                 write(argv[1], "presets.ttl", s)
             ? 0
             : 1;
}
