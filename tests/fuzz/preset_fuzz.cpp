// The .vstpreset reader with hostile files, the way quillrender takes them:
// read, then the Comp chunk handed to the component's setState and the
// controller's setComponentState. The input is either the file itself or a
// sound preset built from the input's bytes and then spoiled in a few places,
// which reaches the checks behind the header far more often.
#include <cmath>
#include <cstring>

#include "tests/fuzz/fuzz_support.h"
#include "tools/hostkit/memory_stream.h"
#include "tools/preset/vstpreset.h"

using namespace vst3;

namespace {

const std::string ourId = "178C272195E6EEA8716FBEB299CBB687";

std::vector<unsigned char> takeBytes(FuzzInput& in, size_t n) {
  std::vector<unsigned char> out;
  while (n-- && !in.empty()) out.push_back(in.u8());
  return out;
}

// A preset made from the input, with up to seven fields overwritten by
// little-endian numbers of 1, 4 or 8 bytes at chosen offsets.
std::vector<unsigned char> spoiledPreset(FuzzInput& in, bool* spoiled, std::vector<unsigned char>* comp,
                                         std::string* info) {
  *comp = takeBytes(in, in.u8() % 40);
  const std::vector<unsigned char> xml = takeBytes(in, in.u8() % 64);
  info->assign(xml.begin(), xml.end());
  std::string id = ourId;
  if (in.flag()) id[in.pick(32)] = "0123456789ABCDEFabcdefXYZ"[in.pick(25)];
  std::vector<unsigned char> file = presetWrite(id, *comp, *info);
  const int changes = in.u8() % 8;
  *spoiled = changes > 0 || id != ourId;
  for (int i = 0; i < changes && !in.empty(); ++i) {
    const size_t at = in.u16() % (file.size() + 8);
    const int width = in.oneOf({1, 4, 8});
    const uint64_t value = in.oneOf({uint64_t{0}, uint64_t{1}, uint64_t{24}, uint64_t{48}, uint64_t(file.size()),
                                     uint64_t(-1), uint64_t{1} << 62, uint64_t{0x7FFFFFFF}, in.u64()});
    if (at + width > file.size()) {
      file.resize(at);  // cut the file there
      continue;
    }
    for (int b = 0; b < width; ++b) file[at + b] = static_cast<unsigned char>(value >> (8 * b));
  }
  return file;
}

bool acceptable(const std::vector<unsigned char>& state, bool forController) {
  if (forController ? state.size() < 24 : state.size() != 24) return false;
  float v[6];
  floatsFromBytes(state.data(), v, 6);
  for (float x : v)
    if (std::isnan(x)) return false;
  return true;
}

// What quillrender does with the chunk: both objects must give the verdict
// the state format promises.
void handToThePlugin(const std::vector<unsigned char>& state) {
  if (IComponent* c = fuzzCreateComponent()) {
    FUZZ_CHECK(c->vtbl->base.initialize(c, fuzzHostContext()) == kResultOk);
    const tresult r = fuzzSetState(c, state);
    FUZZ_CHECK(r == (acceptable(state, false) ? kResultOk : kResultFalse), "component verdict on the Comp chunk");
    FUZZ_CHECK(c->vtbl->base.terminate(c) == kResultOk);
    FUZZ_CHECK(c->vtbl->unknown.release(c) == 0);
  }
  if (IEditController* e = fuzzCreateController()) {
    FUZZ_CHECK(e->vtbl->base.initialize(e, fuzzHostContext()) == kResultOk);
    MemoryStream stream(state);
    const tresult r = e->vtbl->setComponentState(e, stream.stream());
    FUZZ_CHECK(r == (acceptable(state, true) ? kResultOk : kResultFalse), "controller verdict on the Comp chunk");
    FUZZ_CHECK(e->vtbl->base.terminate(e) == kResultOk);
    FUZZ_CHECK(e->vtbl->unknown.release(e) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const bool raw = in.flag();
  bool spoiled = true;
  std::vector<unsigned char> comp, file;
  std::string info;
  if (raw)
    file.assign(data + in.at, data + size);
  else
    file = spoiledPreset(in, &spoiled, &comp, &info);

  // The reader gets exactly the file's bytes, in a buffer of their size, so
  // that a read past the end is seen by the address sanitizer.
  std::vector<unsigned char> exact(file);
  exact.shrink_to_fit();
  PresetContents got;
  const std::string error = presetRead(exact.data(), exact.size(), ourId, &got);
  if (!spoiled) {
    FUZZ_CHECK(error.empty(), error.c_str());
    FUZZ_CHECK(got.component == comp && got.metaInfo == info, "a sound preset read back differently");
  }
  if (!error.empty()) {
    FUZZ_CHECK(got.classId.empty() && got.component.empty(), "a refused file filled in contents");
    return 0;
  }
  FUZZ_CHECK(got.classId.size() == 32, "class ID");
  // What was accepted writes back into a file that reads the same.
  const std::vector<unsigned char> again = presetWrite(got.classId, got.component, got.metaInfo);
  PresetContents back;
  FUZZ_CHECK(presetRead(again.data(), again.size(), ourId, &back).empty(), "a rewritten preset refused");
  FUZZ_CHECK(back.component == got.component && back.metaInfo == got.metaInfo, "a rewritten preset differs");
  handToThePlugin(got.component);
  fuzzCheckContext();
  return 0;
}
