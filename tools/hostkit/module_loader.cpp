/*
 * Finds a plug-in bundle on disk, works out the path of the module inside it, and opens that
 * module with the platform's loader. The path runs from findBundle through bundleModulePath to
 * moduleLoad; bundleThroughLink can come between the first two to give the bundle a second path.
 * LoadedModule holds the open library and the functions looked up in it, which stay valid until
 * moduleUnload. On POSIX the links made are kept in a process-wide list and removed at exit.
 */
#include "tools/hostkit/module_loader.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

// The program's own file, where the system tells it (as Linux does).
static std::filesystem::path programPath() {
  std::error_code ec;
#if defined(__linux__)
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return program;
#endif
  // An empty path stands for unknown, and makes bundleCandidates leave out the two places derived
  // from the program.
  return {};
}

std::vector<std::string> bundleCandidates() {
  std::vector<std::string> candidates;
  const std::filesystem::path program = programPath();
  if (!program.empty()) {
    const std::filesystem::path above = program.parent_path().parent_path();
    candidates.push_back((above / QF_PREFIX_VST3_DIR / QF_BUNDLE_NAME).string());
    candidates.push_back((above / QF_BUNDLE_NAME).string());
  }
  const char* user = std::getenv(QF_VST3_USER_ENV);
  if (user && *user)
    candidates.push_back((std::filesystem::path(user) / QF_VST3_USER_SUBDIR / QF_BUNDLE_NAME).string());
  // The system's folders, separated by ':'.
  const std::string system = QF_VST3_SYSTEM_DIRS;
  // For "/a:/b" the first pass takes positions 0 to 2 and the second 3 to 5; at then becomes 6,
  // past the end, and the loop stops. An empty entry has end equal to at and is skipped.
  for (std::string::size_type at = 0; at < system.size();) {
    std::string::size_type end = system.find(':', at);
    if (end == std::string::npos) end = system.size();
    if (end > at) candidates.push_back(system.substr(at, end - at) + "/" QF_BUNDLE_NAME);
    at = end + 1;
  }
  return candidates;
}

std::string findBundle() {
  const char* env = std::getenv("QUILLFILTER_BUNDLE");
  if (env && *env) return env;
  std::error_code ec;
  for (const std::string& candidate : bundleCandidates())
    if (std::filesystem::exists(candidate, ec)) return candidate;
  return "";
}

std::string bundleModulePath(const std::string& bundle) {
#if defined(_WIN32)
  // The older single-file form: the .vst3 DLL itself, loaded as it is.
  const DWORD attributes = GetFileAttributesA(bundle.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return bundle;
#endif
  // Trailing separators go first, or the base name would come out empty. "/x/Foo.vst3/" becomes
  // name "/x/Foo.vst3" and base "Foo", which names the module file under Contents.
  std::string name = bundle;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  std::string::size_type slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.size() > 5 && base.compare(base.size() - 5, 5, ".vst3") == 0) base.resize(base.size() - 5);
  return name + "/Contents/" QF_BUNDLE_ARCH_DIR "/" + base + QF_MODULE_SUFFIX;
}

#if defined(_WIN32)
std::string bundleThroughLink(const std::string& bundle) { return bundle; }
#else
// The links made by this process, removed when it exits. A loaded module keeps
// its file open, so the link is no longer needed once it has been loaded.
static std::vector<std::string> madeLinks;

static void removeLinks() {
  // unlink takes away the link and leaves the bundle alone; it must precede rmdir, which removes
  // empty folders only.
  for (const std::string& link : madeLinks) {
    unlink(link.c_str());
    rmdir(link.substr(0, link.find_last_of('/')).c_str());
  }
}

std::string bundleThroughLink(const std::string& bundle) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillfilter-link-XXXXXX";
  // mkdtemp writes the folder's unique name over the X's in pattern, so pattern is the real path
  // from here on.
  if (!mkdtemp(pattern.data())) return bundle;
  std::string name = bundle;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  std::string link = pattern + name.substr(name.find_last_of('/'));
  if (symlink(bundle.c_str(), link.c_str()) != 0) {
    rmdir(pattern.c_str());
    return bundle;
  }
  if (madeLinks.empty()) std::atexit(removeLinks);
  madeLinks.push_back(link);
  return link;
}
#endif

#if defined(_WIN32)
static void* loaderSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
static void* loaderOpen(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  return LoadLibraryW(wide.c_str());
}
static void loaderClose(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
static void* loaderSymbol(void* handle, const char* name) { return dlsym(handle, name); }
static void* loaderOpen(const std::string& path) { return dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL); }
static void loaderClose(void* handle) { dlclose(handle); }
#endif

// A false result can still leave the library open, when it lacks GetPluginFactory, so the caller
// runs moduleUnload after a failure too. Missing entry or exit functions are no failure: their
// pointers stay null and must be tested before a call.
bool moduleLoad(const std::string& modulePath, LoadedModule* module) {
  *module = LoadedModule{};
  module->handle = loaderOpen(modulePath);
  if (!module->handle) return false;
  module->getPluginFactory =
      reinterpret_cast<vst3::IPluginFactory* (*)()>(loaderSymbol(module->handle, "GetPluginFactory"));
#if defined(__APPLE__)
  const char* entryName = "bundleEntry";
  const char* exitName = "bundleExit";
#else
  const char* entryName = "ModuleEntry";
  const char* exitName = "ModuleExit";
#endif
  module->moduleEntry = reinterpret_cast<bool (*)(void*)>(loaderSymbol(module->handle, entryName));
  module->moduleExit = reinterpret_cast<bool (*)()>(loaderSymbol(module->handle, exitName));
  return module->getPluginFactory != nullptr;
}

void* moduleSymbol(const LoadedModule& module, const char* name) { return loaderSymbol(module.handle, name); }

// The reset clears the handle, so a repeated call closes nothing, and no pointer into the closed
// library remains in the struct.
void moduleUnload(LoadedModule* module) {
  if (module->handle) loaderClose(module->handle);
  *module = LoadedModule{};
}
