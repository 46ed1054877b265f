/*
 * Implements the host interface as a table of functions over a plain struct. Each call casts the
 * interface pointer back to its context, then bumps the counter and records its own name before
 * answering. Queries succeed for two interfaces, and requests to create an object are refused with
 * a null result.
 */
#include "tools/hostkit/host_context.h"

#include <cstring>

#include "vst3/uid.h"

using namespace vst3;

namespace {

HostContext* self(IHostApplication* h) { return reinterpret_cast<HostContext*>(h); }
void count(IHostApplication* h, const char* what) {
  self(h)->calls++;
  self(h)->lastCall = what;
}

// The context lives as long as its owner; its count is not tracked.
tresult contextQueryInterface(IHostApplication* h, const char* iid, void** obj) {
  count(h, "queryInterface");
  const bool ok = uidEquals(iid, iidFUnknown) || uidEquals(iid, iidIHostApplication);
  *obj = ok ? h : nullptr;
  return ok ? kResultOk : kNoInterface;
}
uint32 contextAddRef(IHostApplication* h) {
  count(h, "addRef");
  return 1;
}
uint32 contextRelease(IHostApplication* h) {
  count(h, "release");
  return 1;
}

tresult contextGetName(IHostApplication* h, char16* name) {
  count(h, "getName");
  const char16 text[] = u"quillfilter hostkit";
  // Copies the terminator too: 19 characters and the null make 20 units of two bytes, so 40 bytes
  // go into name.
  std::memcpy(name, text, sizeof text);
  return kResultOk;
}

tresult contextCreateInstance(IHostApplication* h, const char*, const char*, void** obj) {
  count(h, "createInstance");
  *obj = nullptr;
  return kNoInterface;
}

const IHostApplicationVtbl contextVtbl = {
    .unknown = {contextQueryInterface, contextAddRef, contextRelease},
    .getName = contextGetName,
    .createInstance = contextCreateInstance,
};

}  // namespace

HostContext::HostContext() : face{&contextVtbl} {}

HostContext& sharedHostContext() {
  static HostContext context;
  return context;
}
