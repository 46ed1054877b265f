// Basic VST 3 types, result codes and constants, as laid down by the binary interface.
#pragma once

#include <cstdint>

#include "vst3/platform.h"

namespace vst3 {

using int8 = char;  // plain char, as the interface declares it
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using TBool = uint8;
using tresult = int32;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = char16[128];
using FIDString = const char8*;
using ParamID = uint32;
using ParamValue = double;
using SpeakerArrangement = uint64;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using TSamples = int64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using CtrlNumber = int16;

// The result codes differ per platform: COM HRESULTs on Windows, a small
// counting enum elsewhere. Both sets are kept so either can be checked anywhere.
struct ResultCodes {
  // The tables below fill these members by position, so reordering them or inserting one silently
  // gives codes the wrong meaning unless both tables change too.
  tresult noInterface, resultOk, resultFalse, invalidArgument, notImplemented, internalError, notInitialized,
      outOfMemory;
};

// The failure values exceed the int32 range when written as unsigned hex, and brace initialization
// rejects such narrowing, hence the casts. They keep the bit pattern: 0x80004002 becomes
// -2147467262.
inline constexpr ResultCodes kResultCodesCom = {static_cast<tresult>(0x80004002u),
                                                0,
                                                1,
                                                static_cast<tresult>(0x80070057u),
                                                static_cast<tresult>(0x80004001u),
                                                static_cast<tresult>(0x80004005u),
                                                static_cast<tresult>(0x8000FFFFu),
                                                static_cast<tresult>(0x8007000Eu)};
// Only noInterface is negative here, so a "less than zero" test that finds failures with the COM
// set would miss invalidArgument, which is 2. Comparing with the named constants works for both
// sets.
inline constexpr ResultCodes kResultCodesPlain = {-1, 0, 1, 2, 3, 4, 5, 6};
// The choice is made at compile time, and the constants below take their values from it, so they
// can serve as case labels.
inline constexpr ResultCodes kResultCodes = kComCompatible ? kResultCodesCom : kResultCodesPlain;

inline constexpr tresult kNoInterface = kResultCodes.noInterface;
inline constexpr tresult kResultOk = kResultCodes.resultOk;
// Success and "true" are the same value, zero. A plain truth test on a result therefore reads a
// yes as false, and a switch cannot have separate cases for both names.
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = kResultCodes.resultFalse;
inline constexpr tresult kInvalidArgument = kResultCodes.invalidArgument;
inline constexpr tresult kNotImplemented = kResultCodes.notImplemented;
inline constexpr tresult kInternalError = kResultCodes.internalError;
inline constexpr tresult kNotInitialized = kResultCodes.notInitialized;
inline constexpr tresult kOutOfMemory = kResultCodes.outOfMemory;

// Factory and class information.
inline constexpr int32 kNoFlags = 0;
// This and the next two are bits for PFactoryInfo::flags and combine with OR: 1 | 16 gives 17.
inline constexpr int32 kClassesDiscardable = 1;
inline constexpr int32 kComponentNonDiscardable = 8;
inline constexpr int32 kUnicode = 16;
// The largest int32, so adding to it as a count would overflow.
inline constexpr int32 kManyInstances = 0x7FFFFFFF;
// These bits belong to the unsigned classFlags field, a separate set from the factory flags even
// though both use the value 1.
inline constexpr uint32 kDistributable = 1;
inline constexpr uint32 kSimpleModeSupported = 2;

// Parameter flags.
inline constexpr int32 kCanAutomate = 1;
inline constexpr int32 kIsReadOnly = 2;
inline constexpr int32 kIsWrapAround = 4;
inline constexpr int32 kIsList = 8;
inline constexpr int32 kIsHidden = 16;
// Parameter flags are separate bits, so test them with AND: an automatable bypass parameter has
// 0x10001, which equals neither flag alone.
inline constexpr int32 kIsProgramChange = 0x8000;
inline constexpr int32 kIsBypass = 0x10000;
// The top value of the unsigned ParamID range; a real parameter must not use it, or it would look
// like no parameter.
inline constexpr ParamID kNoParamId = 0xFFFFFFFFu;

// Buses.
inline constexpr MediaType kAudio = 0;
// Media type, direction and bus type are plain numbers to compare, not bits to test. Since the
// first of each pair is zero, a zeroed BusInfo reads as a main audio input.
inline constexpr MediaType kEvent = 1;
inline constexpr BusDirection kInput = 0;
inline constexpr BusDirection kOutput = 1;
inline constexpr BusType kMain = 0;
inline constexpr BusType kAux = 1;
inline constexpr uint32 kDefaultActive = 1;
inline constexpr uint32 kIsControlVoltage = 2;

// Processing.
inline constexpr IoMode kSimple = 0;
inline constexpr IoMode kAdvanced = 1;
// IoMode is only an alias of int32, so the compiler will not object if this is confused with
// kOffline, a process mode with the same value 2.
inline constexpr IoMode kOfflineProcessing = 2;
inline constexpr int32 kSample32 = 0;
inline constexpr int32 kSample64 = 1;
inline constexpr int32 kRealtime = 0;
inline constexpr int32 kPrefetch = 1;
inline constexpr int32 kOffline = 2;
inline constexpr uint32 kNoTail = 0;
// Not a length to calculate with: adding one sample wraps to 0, which is kNoTail.
inline constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

// Streams.
inline constexpr int32 kIBSeekSet = 0;
inline constexpr int32 kIBSeekCur = 1;
inline constexpr int32 kIBSeekEnd = 2;

// Speakers and arrangements.
inline constexpr SpeakerArrangement kSpeakerL = 1;
inline constexpr SpeakerArrangement kSpeakerR = 2;
inline constexpr SpeakerArrangement kSpeakerC = 4;
inline constexpr SpeakerArrangement kSpeakerLfe = 8;
// Mono has its own speaker bit, so an arrangement holding just kSpeakerC (4) does not compare
// equal to kMono (0x80000).
inline constexpr SpeakerArrangement kSpeakerM = 0x80000;
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
// With one bit per speaker, the number of set bits is the channel count: 1 | 2 = 3 has two.
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

// Restart flags (IComponentHandler::restartComponent).
inline constexpr int32 kReloadComponent = 1;
// Restart reasons are bits, so one call can carry several: changed buses and latency together are
// 2 | 8 = 10.
inline constexpr int32 kIoChanged = 2;
inline constexpr int32 kParamValuesChanged = 4;
inline constexpr int32 kLatencyChanged = 8;

}  // namespace vst3
