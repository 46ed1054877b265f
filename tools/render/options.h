// quillrender's command line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/render/params.h"

struct AutomationPoint {
  int param;       // index into paramOptions
  double plain;    // value in the parameter's unit
  double seconds;  // time from the start of the file
};

struct Options {
  std::string in, out;
  std::array<std::optional<double>, paramOptions.size()> settings;  // plain values given
  int block = 512;
  std::vector<AutomationPoint> automation;
  std::string preset, savePreset;
  std::vector<std::string> response;  // .svg paths, or "-" for the table
  std::string presetSheet;            // .svg path for the factory presets' responses
  std::optional<double> rate;
  std::string plugin;
};

// Parses the command line into options. Returns -1 to go on, otherwise the
// exit code: 0 after --help, exitUsage after an error (message printed).
int parseOptions(int argc, char** argv, Options* options);

// One --automate item, "PARAM=PLAIN@SECONDS"; throws Failure(exitUsage).
AutomationPoint parseAutomationPoint(const std::string& item);
