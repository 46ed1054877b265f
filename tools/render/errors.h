// Failures of quillrender and the exit codes they end the program with.
#pragma once

#include <stdexcept>
#include <string>

// Documented in --help and docs/use.md.
enum ExitCode : int {
  exitOk = 0,
  exitUsage = 1,    // unknown option, bad or out-of-range value, bad automation point
  exitRefused = 2,  // the plug-in refused a preset
  exitInput = 3,    // an input or preset file cannot be read or has an unsupported format
  exitOutput = 4,   // an output file cannot be written
  exitPlugin = 5,   // the plug-in cannot be loaded, or refused to create, set up or run its objects
  exitOther = 6,    // anything else (out of memory and the like)
};

struct Failure : std::runtime_error {
  ExitCode code;
  Failure(ExitCode c, const std::string& message) : std::runtime_error(message), code(c) {}
};
