/*
 * Turns the command line into an Options in three steps: CLI11 parses into variables, with range
 * checks attached to the numeric options; the automation items are then parsed from their text;
 * last, the settings and rate that were really given are copied over and the combination is
 * checked. Numbers in options and in automation items both pass through readNumber. Errors end as
 * a message on standard error and exitUsage, and -1 tells the caller to go on.
 */
#include "tools/render/options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "tools/render/errors.h"

namespace {

constexpr int maxBlock = 65536;

// Reads a whole string as a finite double.
bool readNumber(const std::string& text, double* value) {
  // strtod reads nothing from an empty string and would leave end at its start, which is also its
  // end, so "" would pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // Stopping short of the end rejects "12x"; the finite test rejects "inf", "nan" and "1e999",
  // which overflows.
  return end == text.c_str() + text.size() && std::isfinite(*value);
}

// A finite number inside [min, max]; the message says which range was missed.
CLI::Validator within(double min, double max, const std::string& unit) {
  // CLI11 takes an empty string as accepted and any other as the error text. The bounds and unit
  // are captured by copy because the check runs in parse(), long after this call has returned.
  return CLI::Validator(
      [=](std::string& input) -> std::string {
        double v;
        if (!readNumber(input, &v)) return "'" + input + "' is not a number";
        if (v < min || v > max)
          return input + " is outside " + numberText(min) + " to " + numberText(max) + (unit.empty() ? "" : " " + unit);
        return {};
      },
      "");
}

const char* footer =
    "Values are plain values as the plug-in's controller shows them; they are sent\n"
    "at the start of the first block. Automation points take effect in the block\n"
    "that contains them (a point inside a block applies from the next block on).\n"
    "Multi-channel files are filtered one channel at a time, each by its own\n"
    "instance of the plug-in with the same settings.\n"
    "\n"
    "Exit codes: 0 done; 1 bad command line (unknown option, value out of range,\n"
    "bad automation point); 2 the plug-in refused the preset; 3 an input or preset\n"
    "file cannot be read or has an unsupported format (a .vstpreset that is broken\n"
    "or for another plug-in); 4 an output file cannot be\n"
    "written; 5 the plug-in cannot be loaded or refused to run; 6 any other\n"
    "failure. On any error nothing is written.";

bool endsWith(const std::string& s, const std::string& end) {
  // The size test comes first because the subtraction would wrap around for a shorter s. Case
  // counts, so ".SVG" does not match ".svg".
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

AutomationPoint parseAutomationPoint(const std::string& item) {
  const size_t eq = item.find('='), at = item.find('@');
  if (eq == std::string::npos || at == std::string::npos || at < eq)
    throw Failure(exitUsage, "--automate: '" + item + "' is not PARAM=VALUE@SECONDS");
  const std::string name = item.substr(0, eq);
  const int param = paramIndex(name);
  if (param < 0) {
    std::string names;
    for (const ParamOption& s : paramOptions) names += std::string(names.empty() ? "" : ", ") + s.option;
    throw Failure(exitUsage, "--automate: unknown parameter '" + name + "' (one of " + names + ")");
  }
  const ParamOption& range = paramOptions[param];
  AutomationPoint p{param, 0.0, 0.0};
  const std::string value = item.substr(eq + 1, at - eq - 1), time = item.substr(at + 1);
  if (!readNumber(value, &p.plain)) throw Failure(exitUsage, "--automate: '" + value + "' is not a number");
  if (p.plain < range.min || p.plain > range.max)
    throw Failure(exitUsage, "--automate: " + name + " " + value + " is outside " + rangeText(range));
  if (!readNumber(time, &p.seconds) || p.seconds < 0)
    throw Failure(exitUsage, "--automate: '" + time + "' is not a time in seconds (0 or more)");
  return p;
}

int parseOptions(int argc, char** argv, Options* o) {
  CLI::App app{"quillrender: filters audio files through the quillfilter VST 3 plug-in and draws its response.",
               "quillrender"};
  app.footer(footer);
  app.get_formatter()->column_width(34);

  app.add_option("IN", o->in, "input audio file (WAV, FLAC, AIFF, ...)")->type_name("FILE");
  app.add_option("OUT", o->out, "output audio file, in IN's format and sample rate")->type_name("FILE");

  // CLI11 keeps references to the values and fills them during parse(), so they must live until
  // then. The option pointers are kept to ask afterwards which ones were given.
  std::array<CLI::Option*, paramOptions.size()> settingOptions{};
  std::array<double, paramOptions.size()> values{};
  for (size_t i = 0; i < paramOptions.size(); ++i) {
    const ParamOption& s = paramOptions[i];
    settingOptions[i] =
        app.add_option(std::string("--") + s.option, values[i],
                       std::string(s.help) + ", " + rangeText(s) + " (default " + numberText(s.def) + ")")
            ->type_name(s.metavar)
            ->check(within(s.min, s.max, s.unit));
  }
  app.add_option("--block", o->block, "samples per process call, 1 to " + std::to_string(maxBlock) + " (default 512)")
      ->type_name("N")
      ->check(within(1, maxBlock, ""));
  // Split at commas into separate items, which stay text until parsing is over: "q=1@0,q=2@1"
  // becomes two.
  std::vector<std::string> automate;
  app.add_option("--automate", automate,
                 "automation: PARAM=VALUE@SECONDS[,...], PARAM one of cutoff, q,\n"
                 "input, lowpass, bandpass, highpass; VALUE in its range;\n"
                 "SECONDS from the start of IN (may repeat)")
      ->type_name("LIST")
      ->delimiter(',');
  app.add_option("--preset", o->preset,
                 "load a preset first: a .vstpreset file (known by its VST3\n"
                 "header), or the plug-in's bare 24-byte state")
      ->type_name("FILE");
  app.add_option("--save-preset", o->savePreset,
                 "save the plug-in's state at the end to FILE: a .vstpreset\n"
                 "file named after FILE when it ends in .vstpreset, otherwise\n"
                 "the bare 24-byte state")
      ->type_name("FILE");
  app.add_option("--response", o->response,
                 "magnitude response from 20 Hz to Nyquist: an .svg plot,\n"
                 "or - for a table of gains at octave frequencies (may repeat)")
      ->type_name("FILE|-");
  app.add_option("--factory-presets", o->presetSheet,
                 "the factory presets' magnitude responses, one small plot\n"
                 "each, into an .svg (and a .png beside it when rsvg-convert\n"
                 "is installed)")
      ->type_name("FILE");
  double rate = 48000;
  CLI::Option* rateOption =
      app.add_option("--rate", rate, "rate of --response, 8000 to 384000 Hz (default IN's, or 48000)")
          ->type_name("HZ")
          ->check(within(8000, 384000, "Hz"));
  app.add_option("--plugin", o->plugin,
                 "quillfilter.vst3 bundle to load; without it, $QUILLFILTER_BUNDLE\n"
                 "if set, else the first found of: the bundle installed with\n"
                 "the program (../lib/vst3 from its folder), the one beside its\n"
                 "folder (a build folder), ~/.vst3, /usr/lib/vst3, /usr/local/lib/vst3")
      ->type_name("PATH");

  try {
    app.parse(argc, argv);
    // Runs inside this try so that a bad item is reported here; main calls parseOptions outside
    // its own try block, where a Failure would end the program uncaught.
    for (const std::string& item : automate) o->automation.push_back(parseAutomationPoint(item));
  } catch (const CLI::CallForHelp&) {
    // CLI11's help request is also a ParseError, so it has to be caught before the general case to
    // end with 0.
    std::cout << app.help();
    return exitOk;
  } catch (const CLI::ParseError& e) {
    std::cerr << "quillrender: " << e.what() << "\nRun with --help for the options.\n";
    return exitUsage;
  } catch (const Failure& f) {
    std::cerr << "quillrender: " << f.what() << "\n";
    return f.code;
  }
  // An option not given leaves its entry empty, so a value from a preset or the plug-in's default
  // is not overwritten by the 0 in values.
  for (size_t i = 0; i < paramOptions.size(); ++i)
    if (settingOptions[i]->count()) o->settings[i] = values[i];
  if (rateOption->count()) o->rate = rate;

  // Each failed check overwrites the text, so when several fail the last one is the one reported.
  std::string problem;
  if (!o->in.empty() && o->out.empty()) problem = "an input file needs an output file";
  if (o->in.empty() && o->response.empty() && o->savePreset.empty() && o->presetSheet.empty())
    problem = "nothing to do: give IN and OUT, --response, --save-preset or --factory-presets";
  if (o->in.empty() && !o->automation.empty()) problem = "--automate needs an input file";
  for (const std::string& r : o->response)
    if (r != "-" && !endsWith(r, ".svg"))
      problem = "--response takes a file ending in .svg, or '-'";
  if (o->response.size() > 2) problem = "--response may be given at most twice";
  if (!o->presetSheet.empty() && !endsWith(o->presetSheet, ".svg")) problem = "--factory-presets takes a file ending in .svg";
  if (!problem.empty()) {
    std::cerr << "quillrender: " << problem << "\nRun with --help for the options.\n";
    return exitUsage;
  }
  return -1;
}
