// Test signal and render checks for the Ardour host test.
//   render_check signal FILE N   writes the test signal (N little-endian floats)
//   render_check highpass FILE N checks a render against the reference highpass
//   render_check same FILE FILE  checks two renders are bit-identical
//   render_check chunk FILE CID highpass|mid
//                                checks Ardour's saved plug-in chunk (base64,
//                                VST 3 preset layout) holds that state
//   render_check presets FILE    writes the factory presets Ardour must list,
//                                one line each: name, then the six plain
//                                values as the binary32 the state holds
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "factory_presets_expected.h"
#include "filter_reference.h"

namespace {

bool readFloats(const char* path, std::vector<float>* out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  float v;
  while (std::fread(&v, sizeof v, 1, f) == 1) out->push_back(v);
  std::fclose(f);
  return true;
}

int fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  return 1;
}

std::vector<unsigned char> base64Decode(const std::string& text) {
  std::vector<unsigned char> out;
  unsigned acc = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      continue;
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>(acc >> bits));
    }
  }
  return out;
}

uint64_t le(const std::vector<unsigned char>& b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

// Preset layout: "VST3", version, 32-character class ID, offset of the chunk
// list; the list is "List", a count, then entries of id, offset, size.
int checkChunk(const char* path, const std::string& cid, const float (&plain)[6]) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return fail(std::string("cannot read ") + path);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  const std::vector<unsigned char> b = base64Decode(text);
  if (b.size() < 48 || std::memcmp(b.data(), "VST3", 4) != 0) return fail("chunk is not a VST 3 preset");
  if (std::string(b.begin() + 8, b.begin() + 40) != cid) return fail("chunk names another class");
  const size_t list = le(b, 40, 8);
  if (list + 8 > b.size() || std::memcmp(&b[list], "List", 4) != 0) return fail("chunk has no list");
  const uint64_t count = le(b, list + 4, 4);
  for (uint64_t e = 0; e < count; ++e) {
    const size_t at = list + 8 + static_cast<size_t>(e) * 20;
    if (at + 20 > b.size()) return fail("chunk list truncated");
    if (std::memcmp(&b[at], "Comp", 4) != 0) continue;
    const size_t off = le(b, at + 4, 8), size = le(b, at + 12, 8);
    if (size != 24 || off + 24 > b.size()) return fail("component state is " + std::to_string(size) + " bytes");
    for (int k = 0; k < 6; ++k)
      if (le(b, off + 4 * static_cast<size_t>(k), 4) != ref::floatToBits(plain[k]))
        return fail(std::string("saved ") + ref::paramTitles[k] + " is not " + std::to_string(plain[k]));
    std::printf("chunk holds the component's 24-byte state\n");
    return 0;
  }
  return fail("chunk has no component state");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "chunk" && argc == 5) {
    // The mid-range instance: what the plug-in stores for the normalized
    // values 0.5, 0.5, 0.25, 0.75, 0.625, 0.375.
    const double mid[6] = {0.5, 0.5, 0.25, 0.75, 0.625, 0.375};
    float plain[6];
    for (int k = 0; k < 6; ++k)
      plain[k] = std::string(argv[4]) == "mid" ? ref::plainFor(k, mid[k]) : ref::highpass48k().plain[k];
    return checkChunk(argv[2], argv[3], plain);
  }
  if (mode == "presets" && argc == 3) {
    FILE* f = std::fopen(argv[2], "w");
    if (!f) return fail(std::string("cannot write ") + argv[2]);
    for (const ref::ExpectedPreset& p : ref::expectedPresets) {
      std::fprintf(f, "%s", p.name);
      for (double v : p.plain) std::fprintf(f, "\t%.9g", static_cast<double>(static_cast<float>(v)));
      std::fprintf(f, "\n");
    }
    std::fclose(f);
    return 0;
  }
  if (argc != 4)
    return fail("usage: render_check signal|highpass|same FILE N|FILE, chunk FILE CID highpass|mid, or presets FILE");
  if (mode == "signal") {
    const std::vector<float> x = ref::testSignal(std::strtoul(argv[3], nullptr, 10));
    FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(x.data(), sizeof(float), x.size(), f) != x.size()) return fail("cannot write signal");
    std::fclose(f);
    return 0;
  }
  std::vector<float> a;
  if (!readFloats(argv[2], &a)) return fail(std::string("cannot read ") + argv[2]);
  if (mode == "highpass") {
    const size_t n = std::strtoul(argv[3], nullptr, 10);
    if (a.size() != n)
      return fail("render has " + std::to_string(a.size()) + " samples, expected " + std::to_string(n));
    // The signal starts with a unit impulse: the first output is b0 itself.
    if (n > 0 && ref::floatToBits(a[0]) != ref::highpass48k().coeffs.b0) return fail("first sample is not b0");
    const std::vector<float> want = ref::render(ref::highpass48k().coeffs, ref::testSignal(n));
    const long at = ref::firstDifference(a.data(), want.data(), n);
    if (at >= 0)
      return fail("render differs from the engine's output from sample " + std::to_string(at) + ": " +
                  std::to_string(a[static_cast<size_t>(at)]) + " vs " + std::to_string(want[static_cast<size_t>(at)]));
    std::printf("render matches the engine's output bit for bit (%zu samples)\n", n);
    return 0;
  }
  if (mode == "same") {
    std::vector<float> b;
    if (!readFloats(argv[3], &b)) return fail(std::string("cannot read ") + argv[3]);
    if (a.size() != b.size()) return fail("renders differ in length");
    const long at = ref::firstDifference(a.data(), b.data(), a.size());
    if (at >= 0) return fail("renders differ from sample " + std::to_string(at));
    std::printf("renders identical (%zu samples)\n", a.size());
    return 0;
  }
  return fail("unknown mode " + mode);
}
