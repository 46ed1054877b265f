// The context a host hands to initialize: an IHostApplication that names
// itself. The plug-in keeps it only as a mark and is meant to call nothing on
// it; every call is counted, so that tests can hold it to that.
#pragma once

#include "vst3/interfaces.h"

struct HostContext {
  vst3::IHostApplication face;  // must stay first: the context is used through it
  int calls = 0;                // every call made on it, of any kind
  const char* lastCall = "";    // the name of the last one, for messages

  HostContext();
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;
  vst3::FUnknown* unknown() { return reinterpret_cast<vst3::FUnknown*>(&face); }
};

// The one context of a tool's run, handed to every object it creates.
HostContext& sharedHostContext();
