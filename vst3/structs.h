// Data structures exchanged with the host. Layouts are identical on every
// x86-64 target; each size and offset is checked against the interface sheet.
#pragma once

#include <cstddef>

#include "vst3/types.h"

namespace vst3 {

// Plain records that are shared with the host in memory, so their field order, widths and padding
// are themselves the contract. Descriptions of the factory, classes, parameters and buses carry
// their text inline in fixed arrays, while the processing records carry counts and pointers to
// storage held elsewhere. ProcessData ties the audio side together by pointing at AudioBusBuffers,
// which point at channel arrays. The interface types appear only behind pointers, so forward
// declarations are enough. The assertions after the structs stop the build if a layout drifts.
struct IParameterChanges;
struct IEventList;
struct ProcessContext;

// The three texts fill 64 + 256 + 128 = 448 bytes, which puts flags at 448 with no padding. Text
// that is to be read as a C string must leave room for its terminating zero, so vendor holds at
// most 63 characters.
struct PFactoryInfo {
  char8 vendor[64];
  char8 url[256];
  char8 email[128];
  int32 flags;
};

// The fields here are repeated at the same offsets at the start of PClassInfo2, up to byte 116.
// The identifier is 16 raw bytes with no terminator and may contain zeros, so copy and compare it
// by length, not as a string.
struct PClassInfo {
  char8 cid[16];
  int32 cardinality;
  char8 category[32];
  char8 name[64];
};

struct PClassInfo2 {
  char8 cid[16];
  int32 cardinality;
  char8 category[32];
  char8 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char8 vendor[64];
  char8 version[64];
  char8 sdkVersion[64];
};

// Only the category and subcategories stay 8-bit; the other texts use 16-bit units. The layout
// therefore matches PClassInfo2 up to name at 52 and then parts from it: name takes 128 bytes,
// moving classFlags from 116 to 180. Neither struct can be read through a pointer to the other.
struct PClassInfoW {
  char8 cid[16];
  int32 cardinality;
  char8 category[32];
  char16 name[64];
  uint32 classFlags;
  // The array length counts bytes here but 16-bit units in the neighbouring char16 fields, so a
  // copy bounded by sizeof must divide by the element size for those.
  char8 subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};

// Each String128 takes 256 bytes, so the id and three titles end at 772. The 4-byte stepCount then
// brings the double to 776, a multiple of 8, without padding. Inserting another 4-byte field
// before it would shift what follows and add a gap.
struct ParameterInfo {
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;
  // Held on the normalized scale, not in the units named by the text above.
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

struct BusInfo {
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

// Three 4-byte fields end at 12, but the double needs 8-byte alignment, so four padding bytes
// follow and sampleRate sits at 16.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  int32 numChannels;
  // Being 64 bits wide, the mask has room for one bit per channel up to 64 channels; build such
  // bits with a 64-bit shift, since a 32-bit one fails from channel 32 on.
  uint64 silenceFlags;
  // Both members occupy the same eight bytes. Nothing in this struct tells which is meant;
  // symbolicSampleSize in ProcessData does, with kSample32 choosing the float pointers and
  // kSample64 the double ones.
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

// Five 4-byte counts and modes end at 20, and four padding bytes bring the first pointer to 24.
// Seven 8-byte pointers then give 80 in all, a total that holds only for 64-bit targets.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  // Points to numInputs consecutive entries, 24 bytes apart; outputs pairs with numOutputs in the
  // same way.
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

// Checking the size as well as the offsets also catches a field appended at the end, which would
// leave the earlier offsets unchanged.
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, vendor) == 0 && offsetof(PFactoryInfo, url) == 64);
static_assert(offsetof(PFactoryInfo, email) == 320 && offsetof(PFactoryInfo, flags) == 448);

static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, cid) == 0 && offsetof(PClassInfo, cardinality) == 16);
static_assert(offsetof(PClassInfo, category) == 20 && offsetof(PClassInfo, name) == 52);

static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
static_assert(offsetof(PClassInfo2, cid) == 0 && offsetof(PClassInfo2, cardinality) == 16);
static_assert(offsetof(PClassInfo2, category) == 20 && offsetof(PClassInfo2, name) == 52);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248);
static_assert(offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376);

static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, cid) == 0 && offsetof(PClassInfoW, cardinality) == 16);
static_assert(offsetof(PClassInfoW, category) == 20 && offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);

static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8);
static_assert(offsetof(ParameterInfo, id) == 0 && offsetof(ParameterInfo, title) == 4);
static_assert(offsetof(ParameterInfo, shortTitle) == 260 && offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);

static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, mediaType) == 0 && offsetof(BusInfo, direction) == 4);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);

static_assert(sizeof(RoutingInfo) == 12 && alignof(RoutingInfo) == 4);
static_assert(offsetof(RoutingInfo, busIndex) == 4 && offsetof(RoutingInfo, channel) == 8);

static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8);
static_assert(offsetof(ProcessSetup, processMode) == 0);
static_assert(offsetof(ProcessSetup, symbolicSampleSize) == 4);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8);
static_assert(offsetof(ProcessSetup, sampleRate) == 16);

static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, numChannels) == 0);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8);
// Equal offsets for the two pointers confirm that they overlap rather than follow one another.
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(offsetof(AudioBusBuffers, channelBuffers64) == 16);

static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
static_assert(offsetof(ProcessData, processMode) == 0);
static_assert(offsetof(ProcessData, symbolicSampleSize) == 4);
static_assert(offsetof(ProcessData, numSamples) == 8 && offsetof(ProcessData, numInputs) == 12);
static_assert(offsetof(ProcessData, numOutputs) == 16 && offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, outputs) == 32);
static_assert(offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, outputParameterChanges) == 48);
static_assert(offsetof(ProcessData, inputEvents) == 56 && offsetof(ProcessData, outputEvents) == 64);
static_assert(offsetof(ProcessData, processContext) == 72);

}  // namespace vst3
