// Module entry and exit for Windows, through DllMain under the loader's lock.
#include <windows.h>

#include <cstdlib>

#include "module/dirs.h"

// [any thread] Finds the module's own file. A path that does not fit the
// buffer is read again into a larger one rather than used truncated.
static bool moduleEntryWindows() {
  if (refs != 0) {
    refs += 1;
    return true;
  }
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&bindir), &module))
    return false;
  char stackPath[MAX_PATH];
  char* path = stackPath;
  DWORD size = MAX_PATH;
  DWORD length = GetModuleFileNameA(module, path, size);
  while (length == size && size < 32768) {
    if (path != stackPath) std::free(path);
    size *= 2;
    path = static_cast<char*>(std::malloc(size));
    if (!path) return false;
    length = GetModuleFileNameA(module, path, size);
  }
  const bool derived = length != 0 && length < size && moduleDirsDerive(path, '\\');
  if (path != stackPath) std::free(path);
  if (!derived) return false;
  refs = 1;
  return true;
}

// [any thread] Process attach is the entry, process detach the exit; thread
// attach and detach change nothing. Called under the loader's lock.
extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) return moduleEntryWindows() ? TRUE : FALSE;
  if (reason == DLL_PROCESS_DETACH) moduleDirsRelease();
  return TRUE;
}
