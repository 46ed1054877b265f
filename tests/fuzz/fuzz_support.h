// Shared by the fuzz targets: reading the fuzzer's bytes as host decisions,
// failing loudly, and reaching the module only through its factory and tables
// (with the host kit; the product sheet gives the parameters and rates).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/hostkit/memory_stream.h"
#include "tools/sheet/product_sheet.h"
#include "vst3/vst3.h"

// Every target defines this; libFuzzer or the replay driver calls it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

// The fuzzer's bytes, consumed from the front; zeros once they run out.
struct FuzzInput {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  FuzzInput(const uint8_t* d, size_t n) : data(d), size(n) {}
  bool empty() const { return at >= size; }
  size_t remaining() const { return at < size ? size - at : 0; }
  uint8_t u8() { return at < size ? data[at++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
  uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
  uint64_t u64() { return u32() | static_cast<uint64_t>(u32()) << 32; }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  double f64();
  float f32();
  bool flag() { return u8() & 1; }
  size_t pick(size_t count) { return count ? u8() % count : 0; }
  template <class T, size_t N>
  T oneOf(const T (&table)[N]) {
    return table[pick(N)];
  }
};

// Prints what failed and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void fuzzFail(const char* file, int line, const char* what, const char* detail = "");
#define FUZZ_CHECK(cond, ...)                                        \
  do {                                                               \
    if (!(cond)) fuzzFail(__FILE__, __LINE__, #cond, ##__VA_ARGS__); \
  } while (0)

bool sameBits(double a, double b);  // equal bits, or both NaN

// The loaded module (entered once, never exited: the process ends instead).
vst3::IPluginFactory* fuzzFactory();
void* fuzzSymbol(const char* name);
// A new object through the factory, or null while the module lacks the class
// (told once on stderr).
vst3::IComponent* fuzzCreateComponent();
vst3::IEditController* fuzzCreateController();
vst3::IAudioProcessor* fuzzProcessorOf(vst3::IComponent* component);  // adds a reference
// The host context for initialize, the kit's shared one. The module must call
// nothing on it; fuzzCheckContext aborts if it did.
vst3::FUnknown* fuzzHostContext();
void fuzzCheckContext();

// getState into a fresh memory stream; the bytes it wrote, and its result.
vst3::tresult fuzzGetState(vst3::IComponent* component, std::vector<unsigned char>* bytes);
vst3::tresult fuzzSetState(vst3::IComponent* component, const std::vector<unsigned char>& bytes);
