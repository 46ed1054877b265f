// VST 3 preset files (.vstpreset): the 48-byte header (magic, version, the
// component's class ID as text, where the chunk list is), the chunks' bytes,
// then the chunk list. For this plug-in a preset is its component state (the
// Comp chunk) and a little XML meta information (Info); the controller keeps
// no state of its own, so no Cont chunk is written. Host-side code: the
// plug-in itself never sees these files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kPresetHeaderSize = 48;

struct PresetContents {
  std::string classId;                   // 32 hex digits, as the file spells them
  std::vector<unsigned char> component;  // the Comp chunk: what the component's getState wrote
  std::string metaInfo;                  // the Info chunk's XML, empty when there is none
  bool hasController = false;            // a Cont chunk is present (read, never written)
};

// What the Info chunk says about a preset.
struct PresetMeta {
  std::string name;        // the preset's name
  std::string pluginName;  // the component class's name
  std::string category;    // the class's sub-categories, "Fx|Filter"
  std::string vendor;
};

// The file starts with the preset magic "VST3".
bool presetHasMagic(const unsigned char* data, size_t size);

// Reads a preset file for the component with this class ID (32 hex digits).
// Returns "" when every offset and size lies inside the file, the list holds a
// Comp chunk and the class ID matches; otherwise what is wrong, for a message.
std::string presetRead(const unsigned char* data, size_t size, const std::string& classId, PresetContents* out);

// A whole preset file: header, Comp chunk, Info chunk when metaInfo is not
// empty, chunk list. classId must be 32 hex digits.
std::vector<unsigned char> presetWrite(const std::string& classId, const std::vector<unsigned char>& component,
                                       const std::string& metaInfo);

// The Info chunk's XML in the form Steinberg's hosts write it.
std::string presetMetaInfo(const PresetMeta& meta);

// A file or folder name with each of \ * ? / : < > | replaced by _, as hosts
// name the folders of vendor and plug-in.
std::string presetSafeName(const std::string& name);
