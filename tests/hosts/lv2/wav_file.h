// Mono 32-bit float WAV files for the LV2 host tests: written as the hosts
// read them, read back whatever chunks a host adds around the samples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace wav {

inline void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}
inline uint32_t get32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline bool write(const std::string& path, const std::vector<float>& samples, uint32_t rate) {
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 4);
  std::string s = "RIFF";
  put32(s, 4 + 8 + 16 + 8 + bytes);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 3);  // IEEE float
  put16(s, 1);
  put32(s, rate);
  put32(s, rate * 4);
  put16(s, 4);
  put16(s, 32);
  s += "data";
  put32(s, bytes);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size() &&
            std::fwrite(samples.data(), 4, samples.size(), f) == samples.size();
  return std::fclose(f) == 0 && ok;
}

// Reads the samples of a mono float WAV file, or of a raw file of
// little-endian floats (any other name). Returns an empty string on success,
// otherwise what is wrong.
inline std::string read(const std::string& path, std::vector<float>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "cannot read " + path;
  std::vector<unsigned char> b;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  out->clear();
  const bool isWav = path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
  if (!isWav) {
    out->resize(b.size() / 4);
    std::memcpy(out->data(), b.data(), out->size() * 4);
    return b.size() % 4 ? path + ": not a whole number of floats" : "";
  }
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return path + ": not a RIFF WAVE file";
  bool fmtOk = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = get32(&b[at + 4]);
    const size_t body = at + 8;
    if (body + size > b.size() && std::memcmp(&b[at], "data", 4) != 0) return path + ": chunk past the end";
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
      uint16_t format = get16(&b[body]);
      if (format == 0xFFFE && size >= 26) format = get16(&b[body + 24]);  // extensible: the subformat's tag
      const uint16_t channels = get16(&b[body + 2]), bits = get16(&b[body + 14]);
      if (format != 3 || channels != 1 || bits != 32)
        return path + ": format " + std::to_string(format) + ", " + std::to_string(channels) + " channels, " +
               std::to_string(bits) + " bits; not mono 32-bit float";
      fmtOk = true;
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      if (!fmtOk) return path + ": data before fmt";
      const size_t bytes = std::min<size_t>(size, b.size() - body);
      out->resize(bytes / 4);
      std::memcpy(out->data(), &b[body], out->size() * 4);
      return "";
    }
    at = body + size + (size & 1);
  }
  return path + ": no data chunk";
}

}  // namespace wav
