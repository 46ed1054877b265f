// 16-byte interface and class identifiers. An identifier is declared as four
// 32-bit words; its bytes follow the platform's order: plain big-endian words
// off Windows, Microsoft's GUID layout (first word and the two halves of the
// second little-endian) on Windows.
#pragma once

#include <cstring>

#include "vst3/types.h"

namespace vst3 {

struct Uid {
  unsigned char bytes[16];
};

enum class UidOrder { plain, com };

inline constexpr UidOrder kUidOrder = kComCompatible ? UidOrder::com : UidOrder::plain;

constexpr Uid uidFromWords(uint32 w1, uint32 w2, uint32 w3, uint32 w4, UidOrder order = kUidOrder) {
  Uid id{};
  const uint32 words[4] = {w1, w2, w3, w4};
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b) id.bytes[w * 4 + b] = static_cast<unsigned char>(words[w] >> (24 - 8 * b));
  if (order == UidOrder::com) {
    // Reverse the first word and each 16-bit half of the second.
    for (int b = 0; b < 4; ++b) id.bytes[b] = static_cast<unsigned char>(w1 >> (8 * b));
    id.bytes[4] = static_cast<unsigned char>(w2 >> 16);
    id.bytes[5] = static_cast<unsigned char>(w2 >> 24);
    id.bytes[6] = static_cast<unsigned char>(w2);
    id.bytes[7] = static_cast<unsigned char>(w2 >> 8);
  }
  return id;
}

// Identifiers are compared as 16 raw bytes; the host's copy may be unaligned.
inline bool uidEquals(const void* bytes, const Uid& id) {
  return bytes != nullptr && std::memcmp(bytes, id.bytes, 16) == 0;
}

inline constexpr Uid iidFUnknown = uidFromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
inline constexpr Uid iidIPluginFactory = uidFromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr Uid iidIPluginFactory2 = uidFromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr Uid iidIPluginFactory3 = uidFromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
inline constexpr Uid iidIPluginBase = uidFromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr Uid iidIComponent = uidFromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline constexpr Uid iidIAudioProcessor = uidFromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline constexpr Uid iidIProcessContextRequirements = uidFromWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
inline constexpr Uid iidIEditController = uidFromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr Uid iidIEditController2 = uidFromWords(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
inline constexpr Uid iidIMidiMapping = uidFromWords(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
inline constexpr Uid iidIBStream = uidFromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
inline constexpr Uid iidISizeableStream = uidFromWords(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
inline constexpr Uid iidIParameterChanges = uidFromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline constexpr Uid iidIParamValueQueue = uidFromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
inline constexpr Uid iidIComponentHandler = uidFromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline constexpr Uid iidIConnectionPoint = uidFromWords(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
inline constexpr Uid iidIUnitInfo = uidFromWords(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
inline constexpr Uid iidIHostApplication = uidFromWords(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
inline constexpr Uid iidIPlugView = uidFromWords(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

}  // namespace vst3
