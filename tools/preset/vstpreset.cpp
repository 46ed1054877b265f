/*
 * Reads and writes preset files as byte buffers: a header with the class ID and the offset of a
 * chunk list, then the chunks, then the list that locates them. Reading checks the header, the
 * list and each entry's range in that order, since each step relies on the bounds proved before
 * it. Writing computes all offsets first and then fills one buffer. The layout constants and
 * little-endian helpers are shared by both directions, so a change to them affects both.
 */
#include "tools/preset/vstpreset.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'V', 'S', 'T', '3'};
constexpr int32_t kVersion = 1;
constexpr size_t kClassIdSize = 32;
// Follows 4 bytes of magic, 4 of version and the 32 of the class ID: 4 + 4 + 32 = 40.
constexpr size_t kListOffsetAt = 40;
constexpr size_t kListHead = 8;   // "List" and the entry count
constexpr size_t kEntrySize = 20; // chunk ID, offset, size

// Little-endian integers, whatever the machine's order.
uint64_t readLe(const unsigned char* p, int bytes) {
  // Starts at the highest byte and shifts it up: bytes 01 02 give 0x02, then 0x0201 = 513. The
  // caller guarantees that the bytes exist, and bytes may be at most 8.
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void putLe(unsigned char* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Two overloads keep negative offsets readable in messages. Callers convert size_t to uint64_t
// explicitly, because on platforms where the two are different types the call would be ambiguous.
std::string number(uint64_t v) { return std::to_string(v); }
std::string number(int64_t v) { return std::to_string(v); }

bool isHex(const std::string& s) {
  if (s.size() != kClassIdSize) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Letter case is ignored because a file may spell its hexadecimal digits in lowercase.
bool sameId(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Chunk IDs are four letters; anything else is shown in hexadecimal.
std::string chunkName(const unsigned char* id) {
  bool printable = true;
  for (int i = 0; i < 4; ++i) printable = printable && std::isprint(id[i]);
  if (printable) return "'" + std::string(reinterpret_cast<const char*>(id), 4) + "'";
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X%02X%02X%02X", id[0], id[1], id[2], id[3]);
  return text;
}

// Works one character at a time on the input, so the ampersands it adds are not escaped again.
std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// The size test comes first and keeps memcmp from reading past a short or empty buffer.
bool presetHasMagic(const unsigned char* data, size_t size) {
  return size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

// Returns an empty string on success and otherwise the reason. *out is assigned only on success,
// so a rejected file leaves the caller's contents untouched.
std::string presetRead(const unsigned char* data, size_t size, const std::string& classId, PresetContents* out) {
  if (!presetHasMagic(data, size)) return "not a VST 3 preset (it does not start with \"VST3\")";
  if (size < kPresetHeaderSize)
    return "truncated: the preset header is " + number(uint64_t{kPresetHeaderSize}) + " bytes, the file has " +
           number(uint64_t{size});
  const std::string fileId(reinterpret_cast<const char*>(data + 8), kClassIdSize);
  if (!isHex(fileId)) return "the class ID in the header is not 32 hexadecimal digits";
  if (!sameId(fileId, classId))
    return "the preset is for another plug-in (class ID " + fileId + ", this plug-in's is " + classId + ")";

  // Offsets and sizes are signed 64-bit numbers; every comparison below is
  // made so that none of them can overflow.
  const int64_t listAt = static_cast<int64_t>(readLe(data + kListOffsetAt, 8));
  // The subtraction is reached only once listAt is known to be at most size, so it cannot wrap.
  // With size 100 and listAt 95, 5 bytes remain, fewer than the 8 of the list head, and the file
  // is rejected.
  if (listAt < static_cast<int64_t>(kPresetHeaderSize) || static_cast<uint64_t>(listAt) > size ||
      size - static_cast<uint64_t>(listAt) < kListHead)
    return "the chunk list offset " + number(listAt) + " lies outside the file (" + number(uint64_t{size}) +
           " bytes)";
  const unsigned char* list = data + listAt;
  if (std::memcmp(list, "List", 4) != 0) return "no chunk list at offset " + number(listAt) + ": found " + chunkName(list);
  // Going through int32_t keeps the sign: FF FF FF FF reads as -1 and is refused below.
  const int64_t count = static_cast<int32_t>(readLe(list + 4, 4));
  // The number of whole entries that fit after the list head: a 200-byte file with its list at 120
  // has 72 bytes left, room for 3. Holding count to this keeps every entry read below inside the
  // buffer.
  const uint64_t room = (size - static_cast<uint64_t>(listAt) - kListHead) / kEntrySize;
  if (count < 0 || static_cast<uint64_t>(count) > room)
    return "the chunk list claims " + number(count) + " entries, the file has room for " + number(room);

  PresetContents contents;
  contents.classId = fileId;
  // Separate flags, not emptiness, record what was found: a first chunk of length 0 still counts
  // and still blocks a later one of its kind.
  bool haveComponent = false, haveInfo = false;
  for (int64_t i = 0; i < count; ++i) {
    const unsigned char* e = list + kListHead + kEntrySize * i;
    const int64_t at = static_cast<int64_t>(readLe(e + 4, 8)), length = static_cast<int64_t>(readLe(e + 12, 8));
    // Applies to every entry, including chunk kinds that are otherwise ignored. With size 100,
    // offset 90 and length 20, only 10 bytes remain, so the file is refused.
    if (at < 0 || length < 0 || static_cast<uint64_t>(at) > size || static_cast<uint64_t>(length) > size - static_cast<uint64_t>(at))
      return "the " + chunkName(e) + " chunk (offset " + number(at) + ", size " + number(length) +
             ") lies outside the file (" + number(uint64_t{size}) + " bytes)";
    // The first chunk of each kind counts, as in the hosts' readers.
    if (std::memcmp(e, "Comp", 4) == 0 && !haveComponent) {
      contents.component.assign(data + at, data + at + length);
      haveComponent = true;
    } else if (std::memcmp(e, "Info", 4) == 0 && !haveInfo) {
      contents.metaInfo.assign(reinterpret_cast<const char*>(data + at), static_cast<size_t>(length));
      haveInfo = true;
    } else if (std::memcmp(e, "Cont", 4) == 0) {
      // Only the chunk's presence is noted; its bytes are not kept.
      contents.hasController = true;
    }
  }
  if (!haveComponent) return "the preset has no Comp chunk (no component state)";
  *out = std::move(contents);
  return "";
}

std::vector<unsigned char> presetWrite(const std::string& classId, const std::vector<unsigned char>& component,
                                       const std::string& metaInfo) {
  // Laid out first, then filled: header, Comp, Info, list.
  struct Entry {
    // The pointers are borrowed from the function's arguments, which outlive the entries.
    const char* id;
    const void* data;
    size_t offset, size;
  };
  std::vector<Entry> entries = {{"Comp", component.data(), kPresetHeaderSize, component.size()}};
  if (!metaInfo.empty())
    entries.push_back({"Info", metaInfo.data(), kPresetHeaderSize + component.size(), metaInfo.size()});
  // The list starts right where the last chunk ends. With a 24-byte Comp and a 300-byte Info it
  // lies 324 bytes after the header, and the file ends 8 + 2 * 20 = 48 bytes later.
  const size_t listAt = entries.back().offset + entries.back().size;
  std::vector<unsigned char> out(listAt + kListHead + kEntrySize * entries.size());

  unsigned char* p = out.data();
  std::memcpy(p, kMagic, sizeof kMagic);
  putLe(p + 4, kVersion, 4);
  // Always writes exactly 32 characters: a shorter ID is padded with '0' and a longer one is cut.
  for (size_t i = 0; i < kClassIdSize; ++i)
    p[8 + i] = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(i < classId.size() ? classId[i] : '0')));
  putLe(p + kListOffsetAt, listAt, 8);
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  for (const Entry& e : entries)
    if (e.size) std::memcpy(p + e.offset, e.data, e.size);
  std::memcpy(p + listAt, "List", 4);
  putLe(p + listAt + 4, entries.size(), 4);
  for (size_t i = 0; i < entries.size(); ++i) {
    unsigned char* at = p + listAt + kListHead + kEntrySize * i;
    std::memcpy(at, entries[i].id, 4);
    putLe(at + 4, entries[i].offset, 8);
    putLe(at + 12, entries[i].size, 8);
  }
  return out;
}

std::string presetMetaInfo(const PresetMeta& meta) {
  // Only the value is escaped; id goes in as it stands, so it must be a literal without XML
  // special characters.
  auto attr = [](const char* id, const std::string& value) {
    return std::string("\t<Attr id=\"") + id + "\" value=\"" + xmlEscape(value) +
           "\" type=\"string\" flags=\"writeProtected\"/>\n";
  };
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n" + attr("MediaType", "VstPreset") +
         attr("PlugInCategory", meta.category) + attr("PlugInName", meta.pluginName) +
         attr("PlugInVendor", meta.vendor) + attr("Name", meta.name) + "</MetaInfo>\n";
}

std::string presetSafeName(const std::string& name) {
  std::string out = name;
  // strchr also finds the string's own terminator, so without the second test a zero character in
  // the name would be replaced as well. Replacement is one for one: "Low/High" becomes "Low_High".
  for (char& c : out)
    if (std::strchr("\\*?/:<>|", c) && c != '\0') c = '_';
  return out;
}
