// A class or interface identifier as hosts and preset files spell it: its
// four 32-bit words as 32 uppercase hexadecimal digits, whatever the
// platform's byte order in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "vst3/uid.h"

inline std::string uidText(const void* raw) {
  const unsigned char* b = static_cast<const unsigned char*>(raw);
  uint32_t w[4];
  for (int i = 0; i < 4; ++i)
    w[i] = uint32_t(b[4 * i]) << 24 | uint32_t(b[4 * i + 1]) << 16 | uint32_t(b[4 * i + 2]) << 8 | b[4 * i + 3];
  if (vst3::kUidOrder == vst3::UidOrder::com) {
    w[0] = uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    w[1] = uint32_t(b[5]) << 24 | uint32_t(b[4]) << 16 | uint32_t(b[7]) << 8 | b[6];
  }
  char out[33];
  std::snprintf(out, sizeof out, "%08X%08X%08X%08X", w[0], w[1], w[2], w[3]);
  return out;
}

inline std::string uidText(const vst3::Uid& id) { return uidText(id.bytes); }
