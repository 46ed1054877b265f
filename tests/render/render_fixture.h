// Helpers for running quillrender end to end: a scratch folder, the tool run
// as a child process, audio files in and out, and a reference run of the
// module itself block by block.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/hostkit/plugin_host.h"

struct ToolRun {
  int code;
  std::string out, err;
};

// Runs a program from the build with these arguments (no shell expansion of
// them), in this process's environment or, when given, in exactly `env`.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>* env = nullptr);
// quillrender with --plugin set to the bundle under test.
ToolRun runRender(std::vector<std::string> args);

// A whole file, as text or as bytes (empty when it cannot be read).
std::string readFile(const std::string& path);
std::vector<unsigned char> readFileBytes(const std::string& path);

using Channels = std::vector<std::vector<float>>;

// 32-bit float WAV unless another libsndfile format is given.
void writeAudio(const std::string& path, const Channels& channels, int rate, int format = 0);
Channels readAudio(const std::string& path, int* rate = nullptr, int* format = nullptr);

std::vector<float> tone(double frequency, int rate, int length, float level = 0.5f);
std::vector<float> noise(int length, unsigned seed, float level = 0.5f);

// A parameter change for the reference: plain value at a sample.
struct PlainChange {
  long sample;
  const char* title;  // the controller's parameter title
  double plain;
};

// The bundle under test, loaded as a host loads it.
class Reference {
 public:
  Reference();
  // One channel through a fresh component, blocks of `block`, the changes sent
  // in the blocks that contain them; the state at the end goes to `state`.
  std::vector<float> run(const std::vector<float>& in, int rate, int block, const std::vector<PlainChange>& changes,
                         std::vector<unsigned char>* state = nullptr);

 private:
  HostedModule module_;
  vst3::Uid component_{};
  HostedController controller_;
};

class RenderTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Names of the files in the scratch folder, sorted.
  std::vector<std::string> files() const;

 private:
  std::string dir_;
};

// Bitwise equality of two sample sequences, reporting the first difference.
testing::AssertionResult sameBits(const std::vector<float>& a, const std::vector<float>& b);
