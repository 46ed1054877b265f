/*
 * Holds the module's entry count and the two folder paths. The entry code calls moduleDirsDerive
 * while refs is 0 and sets refs to 1 itself. moduleDirsRelease counts down and frees both paths at
 * 0.
 */
#include "module/dirs.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t refs = 0;
char* bindir = nullptr;
char* datadir = nullptr;

char* x_asprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  // The measuring pass uses up its list, so args is kept for the second.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  char* text = length < 0 ? nullptr : static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (text) std::vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
  va_end(args);
  return text;
}

bool moduleDirsDerive(char* path, char separator) {
  // A module in the root folder or directly below it has no bundle around it.
  char* cut = std::strrchr(path, separator);
  if (!cut) return false;
  *cut = '\0';
  char* contents = std::strrchr(path, separator);
  if (!contents) return false;

  // /p/Contents/MacOS/m gives /p/Contents/MacOS here and /p/Contents/Resources below.
  char* bin = strdup(path);
  if (!bin) return false;
  *contents = '\0';
  char* data = x_asprintf("%s%cResources", path, separator);
  if (!data) {
    std::free(bin);
    return false;
  }
  // Both strings exist by now; a failure above leaves the globals untouched.
  bindir = bin;
  datadir = data;
  return true;
}

bool moduleDirsRelease() {
  if (refs <= 0) return false;
  refs -= 1;
  if (refs != 0) return true;
  std::free(bindir);
  std::free(datadir);
  bindir = nullptr;
  datadir = nullptr;
  return false;
}
