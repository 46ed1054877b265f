// Platform selection for the interface layer: the one place that knows which
// binary conventions (result codes, identifier byte order, export marks) apply.
#pragma once

namespace vst3 {

#if defined(_WIN32)
inline constexpr bool kComCompatible = true;
#else
inline constexpr bool kComCompatible = false;
#endif

}  // namespace vst3

// Marks a function as one of the module's exported entry points.
#if defined(_WIN32)
#define VST3_EXPORT extern "C" __declspec(dllexport)
#else
#define VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Marks a function exported from the Linux and macOS modules only; on Windows
// it keeps plain external C linkage and stays out of the export table.
#if defined(_WIN32)
#define VST3_EXPORT_POSIX extern "C"
#else
#define VST3_EXPORT_POSIX extern "C" __attribute__((visibility("default")))
#endif
