// Component setState and controller setComponentState with a hostile stream:
// its bytes, and how its seek, tell and read behave. The outcome is checked
// against what reading the whole stream from its first byte must give.
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

#include "tests/fuzz/fuzz_support.h"
#include "tools/hostkit/memory_stream.h"

using namespace vst3;

namespace {

// Lengths that tell may report: around the state's size, negative, and
// larger than any stream here, up to lengths that cannot be allocated.
// (Lengths near 2 GiB, where reading takes several calls, cost a second
// each under the sanitizers and can only fail here: they are left out.)
const int64_t tellValues[] = {
    0, 1, 23, 24, 25, 28, 48, -1, -24, INT64_MIN, INT64_MAX, 1 << 16, 100000, 1 << 20, int64_t{1} << 41, 4096};

struct Plan {
  bool failSeek = false;
  int failSeekMode = -1;
  int failSeekAt = -1;
  bool failTell = false;
  bool tellSet = false;
  int64_t tell = 0;
  int32_t readLimit = -1;
  std::vector<int32_t> readPlan;
  int32_t overreport = 0;
  tresult readResult = kResultOk;
  std::vector<unsigned char> content;
};

Plan readPlan(FuzzInput& in) {
  Plan p;
  const uint8_t flags = in.u8();
  p.failTell = flags & 1;
  if (flags & 2) {
    p.tellSet = true;
    const uint8_t k = in.u8();
    p.tell = k < 16 ? tellValues[k] : k - 16;
  }
  if (flags & 4) p.readLimit = in.u8();
  if (flags & 8) {
    const int n = 1 + in.u8() % 3;
    for (int i = 0; i < n; ++i) {
      const uint8_t cap = in.u8();
      p.readPlan.push_back(cap == 255 ? -1 : cap);
    }
  }
  if (flags & 16) p.overreport = static_cast<int8_t>(in.u8() | 1);
  if (flags & 32) p.readResult = kResultFalse;
  switch (flags >> 6) {
    case 1: p.failSeekMode = in.u8() % 3; break;
    case 2: p.failSeekAt = in.u8() % 3; break;
    case 3: p.failSeek = true; break;
    default: break;
  }
  p.content.assign(in.data + in.at, in.data + in.size);
  return p;
}

void applyPlan(const Plan& p, MemoryStream* s) {
  s->data = p.content;
  s->failSeek = p.failSeek;
  s->failSeekMode = p.failSeekMode;
  s->failSeekAt = p.failSeekAt;
  s->failTell = p.failTell;
  if (p.tellSet) {
    s->tellOverride = p.tell;
    s->tellOverrideAny = true;
  }
  s->readLimit = p.readLimit;
  s->readPlan = p.readPlan;
  s->readOverreport = p.overreport;
  s->readResult = p.readResult;
}

// What reading the whole stream yields: the bytes, or none when it must fail.
// A length that cannot be allocated fails too; every such length here is
// also longer than the stream, so the outcome does not depend on the allocator.
// A stream that reports exactly the bytes asked for but delivers fewer cannot
// be caught; *undecided is set then and the outcome is not checked.
std::optional<std::vector<unsigned char>> expectedRead(const Plan& p, bool* undecided) {
  *undecided = false;
  int seekCall = 0;
  auto seek = [&](int mode) {
    const int call = seekCall++;
    return !(p.failSeek || mode == p.failSeekMode || call == p.failSeekAt);
  };
  if (!seek(kIBSeekEnd) || p.failTell) return std::nullopt;
  const int64_t length = p.tellSet ? p.tell : static_cast<int64_t>(p.content.size());
  if (!seek(kIBSeekSet)) return std::nullopt;
  if (length <= 0) return std::vector<unsigned char>{};
  int64_t offset = 0, position = 0;
  size_t call = 0;
  while (offset < length) {
    const int64_t request = std::min<int64_t>(length - offset, INT32_MAX);
    int64_t delivered = std::min<int64_t>(request, static_cast<int64_t>(p.content.size()) - position);
    if (p.readLimit >= 0) delivered = std::min<int64_t>(delivered, p.readLimit);
    if (call < p.readPlan.size() && p.readPlan[call] >= 0) delivered = std::min<int64_t>(delivered, p.readPlan[call]);
    delivered = std::max<int64_t>(delivered, 0);
    ++call;
    position += delivered;
    if (delivered + p.overreport != request) return std::nullopt;
    if (delivered != request) *undecided = true;
    offset += request;
  }
  if (*undecided) return std::nullopt;
  return std::vector<unsigned char>(p.content.begin(), p.content.begin() + length);
}

bool hasNaN(const unsigned char* bytes) {
  float v[6];
  floatsFromBytes(bytes, v, sheet::paramCount);
  for (float x : v)
    if (std::isnan(x)) return true;
  return false;
}

// A non-default state loaded first, so that any partial write shows.
const float priorValues[6] = {440.0f, 2.0f, 0.5f, -0.25f, 0.75f, -1.0f};

void checkComponent(const Plan& plan, const std::optional<std::vector<unsigned char>>& bytes, bool undecided) {
  IComponent* c = fuzzCreateComponent();
  if (!c) return;
  FUZZ_CHECK(c->vtbl->base.initialize(c, fuzzHostContext()) == kResultOk);
  FUZZ_CHECK(c->vtbl->setState(c, nullptr) == kResultFalse);
  const std::vector<unsigned char> prior = floatBytes(priorValues, sheet::paramCount);
  FUZZ_CHECK(fuzzSetState(c, prior) == kResultOk);

  MemoryStream stream;
  applyPlan(plan, &stream);
  const tresult r = c->vtbl->setState(c, stream.stream());
  FUZZ_CHECK(stream.refCount == 1, "setState kept a reference on the stream");
  if (undecided) {
    FUZZ_CHECK(c->vtbl->unknown.release(c) == 0);
    return;
  }
  const bool accept = bytes && bytes->size() == 24 && !hasNaN(bytes->data());
  FUZZ_CHECK(r == (accept ? kResultOk : kResultFalse), accept ? "valid state refused" : "bad state accepted");

  std::vector<unsigned char> expected = prior;
  if (accept) {
    float v[6];
    floatsFromBytes(bytes->data(), v, sheet::paramCount);
    for (int k = 0; k < 6; ++k) v[k] = sheet::clampToRange(k, v[k]);
    expected = floatBytes(v, sheet::paramCount);
  }
  std::vector<unsigned char> saved;
  FUZZ_CHECK(fuzzGetState(c, &saved) == kResultOk);
  FUZZ_CHECK(saved == expected, accept ? "loaded values not as clamped" : "refused state changed the values");
  FUZZ_CHECK(c->vtbl->base.terminate(c) == kResultOk);
  FUZZ_CHECK(c->vtbl->unknown.release(c) == 0);
}

void checkController(const Plan& plan, const std::optional<std::vector<unsigned char>>& bytes, bool undecided) {
  IEditController* e = fuzzCreateController();
  if (!e) return;
  FUZZ_CHECK(e->vtbl->base.initialize(e, fuzzHostContext()) == kResultOk);
  FUZZ_CHECK(e->vtbl->setComponentState(e, nullptr) == kResultFalse);
  MemoryStream priorStream(floatBytes(priorValues, sheet::paramCount));
  FUZZ_CHECK(e->vtbl->setComponentState(e, priorStream.stream()) == kResultOk);

  MemoryStream stream;
  applyPlan(plan, &stream);
  const tresult r = e->vtbl->setComponentState(e, stream.stream());
  FUZZ_CHECK(stream.refCount == 1, "setComponentState kept a reference on the stream");
  if (undecided) {
    FUZZ_CHECK(e->vtbl->unknown.release(e) == 0);
    return;
  }
  const bool accept = bytes && bytes->size() >= 24 && !hasNaN(bytes->data());
  FUZZ_CHECK(r == (accept ? kResultOk : kResultFalse), accept ? "valid state refused" : "bad state accepted");

  float v[6];
  if (accept)
    floatsFromBytes(bytes->data(), v, sheet::paramCount);
  else
    for (int k = 0; k < 6; ++k) v[k] = priorValues[k];
  for (int k = 0; k < 6; ++k) {
    const ParamID id = sheet::params[k].id;
    const double want = e->vtbl->plainParamToNormalized(e, id, sheet::clampToRange(k, v[k]));
    const double got = e->vtbl->getParamNormalized(e, id);
    char detail[96];
    std::snprintf(detail, sizeof detail, "parameter %d: %.17g, expected %.17g", k, got, want);
    FUZZ_CHECK(sameBits(got, want), detail);
  }
  FUZZ_CHECK(e->vtbl->base.terminate(e) == kResultOk);
  FUZZ_CHECK(e->vtbl->unknown.release(e) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const Plan plan = readPlan(in);
  bool undecided = false;
  const auto bytes = expectedRead(plan, &undecided);
  checkComponent(plan, bytes, undecided);
  checkController(plan, bytes, undecided);
  fuzzCheckContext();
  return 0;
}
