/*
 * Runs the render tool as a child process on generated audio and works out the expected result by
 * driving the plug-in module directly. A test writes its input with writeAudio, starts the tool
 * through runRender, reads the result with readAudio and compares it with what Reference::run
 * returns, using sameBits. Both sides load the bundle at bundlePath(), so a difference points to
 * how the tool cuts blocks, splits channels or places parameter changes. The files live in a
 * scratch folder that SetUp creates and TearDown removes.
 */
#include "tests/render/render_fixture.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tools/hostkit/build_bundle.h"
#include "tools/hostkit/param_changes.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<unsigned char> readFileBytes(const std::string& path) {
  const std::string text = readFile(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

// Sends the child's output to two files instead of pipes, so a child that writes a lot cannot
// block on a full pipe while this process sits in waitpid. A null env passes on this process's
// environment; otherwise the given list replaces it entirely.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>* env) {
  // Arrays and not string literals, because mkstemp writes the final name into them.
  char outName[] = "/tmp/qf-render-out-XXXXXX", errName[] = "/tmp/qf-render-err-XXXXXX";
  const int outFd = mkstemp(outName), errFd = mkstemp(errName);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  // The pointers refer to the strings in program and args, which outlive the spawn call. The list
  // must end with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (env) {
    for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid;
  // The code stays -1 if the program could not be started, a value no exited child can produce.
  ToolRun run{-1, {}, {}};
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env ? envp.data() : environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gets 128 plus its number, as in a shell: signal 11 gives 139, so a
    // crash cannot pass for one of the documented codes.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);
  // Opened anew by name, since the descriptors above share their file position with the child and
  // would stand at the end.
  run.out = readFile(outName);
  run.err = readFile(errName);
  unlink(outName);
  unlink(errName);
  return run;
}

ToolRun runRender(std::vector<std::string> args) {
  args.push_back("--plugin");
  args.push_back(bundlePath());
  return runProgram(QF_QUILLRENDER, args);
}

void writeAudio(const std::string& path, const Channels& channels, int rate, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(channels.size());
  // Format 0 selects 32-bit float WAV, which keeps the samples exact; comparing results bit for
  // bit relies on that.
  info.format = format ? format : SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // ASSERT returns from this function alone, and the caller carries on. It also requires the
  // return type to be void.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // Takes the length from the first channel, so there must be at least one and the others must be
  // no shorter.
  const size_t frames = channels[0].size();
  std::vector<float> interleaved(frames * channels.size());
  // Sample i of channel c goes to i * channels + c: with 3 channels, sample 2 of channel 1 is at
  // index 7.
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < channels.size(); ++c) interleaved[i * channels.size() + c] = channels[c][i];
  EXPECT_EQ(sf_writef_float(f, interleaved.data(), frames), static_cast<sf_count_t>(frames));
  sf_close(f);
}

Channels readAudio(const std::string& path, int* rate, int* format) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded by hand
    // and no channels are returned.
    ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
    return {};
  }
  std::vector<float> interleaved(info.frames * info.channels);
  sf_readf_float(f, interleaved.data(), info.frames);
  sf_close(f);
  Channels out(info.channels, std::vector<float>(info.frames));
  for (sf_count_t i = 0; i < info.frames; ++i)
    for (int c = 0; c < info.channels; ++c) out[c][i] = interleaved[i * info.channels + c];
  if (rate) *rate = info.samplerate;
  if (format) *format = info.format;
  return out;
}

std::vector<float> tone(double frequency, int rate, int length, float level) {
  std::vector<float> s(length);
  // The phase is computed afresh from i in double precision, so no rounding error builds up over a
  // long tone.
  for (int i = 0; i < length; ++i) s[i] = level * static_cast<float>(std::sin(2 * M_PI * frequency * i / rate));
  return s;
}

std::vector<float> noise(int length, unsigned seed, float level) {
  // The fixed seed makes the noise repeatable, so two runs or two calls with the same seed work on
  // the same samples.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-level, level);
  std::vector<float> s(length);
  for (float& v : s) v = d(gen);
  return s;
}

Reference::Reference() {
  std::string error;
  if (!module_.open(bundlePath(), &error)) {
    ADD_FAILURE() << error;
    // Leaves the object without a factory; run() tests for that and reports a failure instead of
    // using it.
    return;
  }
  vst3::Uid controller{};
  EXPECT_TRUE(module_.classId("Audio Module Class", &component_));
  EXPECT_TRUE(module_.classId("Component Controller Class", &controller));
  EXPECT_TRUE(controller_.create(module_.factory(), controller, &error)) << error;
}

// Each call creates its own component, so no filter state or parameter value carries over from an
// earlier call. The queue is emptied before each block, so a change is handed over once.
std::vector<float> Reference::run(const std::vector<float>& in, int rate, int block,
                                  const std::vector<PlainChange>& changes, std::vector<unsigned char>* state) {
  std::vector<float> out(in.size());
  HostedComponent component;
  std::string error;
  if (!module_.factory() || !component.create(module_.factory(), component_, rate, block, &error)) {
    ADD_FAILURE() << "no component: " << error;
    return out;
  }
  vst3::IEditController* c = controller_.controller();
  ParamChanges queue;
  for (size_t start = 0; start < in.size(); start += block) {
    const size_t n = std::min<size_t>(block, in.size() - start);
    queue.clear();
    // Picks the changes in [start, start + n) and makes their position relative to the block:
    // sample 12005 in the block starting at 12000 becomes offset 5. A change beyond the end of the
    // input falls in no block and is not sent.
    for (const PlainChange& ch : changes)
      if (ch.sample >= static_cast<long>(start) && ch.sample < static_cast<long>(start + n)) {
        const HostedParameter* p = controller_.find(ch.title);
        if (!p) {
          ADD_FAILURE() << "no parameter " << ch.title;
          continue;
        }
        // The module's parameter queue carries normalized values, so the controller converts the
        // plain one, such as a cutoff in Hz.
        queue.point(p->id, static_cast<int32_t>(ch.sample - start),
                    c->vtbl->plainParamToNormalized(c, p->id, ch.plain));
      }
    EXPECT_EQ(component.process(in.data() + start, out.data() + start, static_cast<int>(n), queue.changes()),
              vst3::kResultOk);
  }
  // Read after the last block, so the state includes the changes sent during the run.
  if (state) {
    EXPECT_EQ(component.getState(state), vst3::kResultOk);
  }
  return out;
}

void RenderTest::SetUp() {
  char pattern[] = "/tmp/qf-render-test-XXXXXX";
  // mkdtemp fills in the array, which is why the name is copied to dir_ afterwards. If it fails,
  // GoogleTest skips the test body.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
}

void RenderTest::TearDown() {
  std::error_code ec;
  // The overload with an error code does not throw, so trouble in cleaning up cannot turn a passed
  // test into a failed one.
  fs::remove_all(dir_, ec);
}

// Sorted because a directory is listed in no particular order, and two listings are compared with
// ==. Subfolders appear by name, but their contents are not visited.
std::vector<std::string> RenderTest::files() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Compares bit patterns, which is stricter than == for zeros, since 0.0 and -0.0 differ, and also
// lets a NaN equal another with the same bits.
testing::AssertionResult sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return testing::AssertionFailure() << "lengths " << a.size() << " and " << b.size();
  for (size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i]))
      return testing::AssertionFailure() << "first difference at sample " << i << ": " << a[i] << " vs " << b[i];
  return testing::AssertionSuccess();
}
