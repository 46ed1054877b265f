// The process call's floating-point mode: denormal results flushed to zero and
// denormal operands read as zero. One small helper per architecture, each with
// the same contract:
//   flushModeKept flushModeEnter();       sets the mode with one register write,
//                                         none when it already holds; returns the
//                                         register as it was
//   void flushModeLeave(flushModeKept);   puts the mode bits back as kept, with one
//                                         write, none when they already match;
//                                         every other bit (exception flags raised
//                                         meanwhile included) keeps its state
#pragma once

#if defined(__x86_64__)
#include "processor/flush_mode_x86_64.h"
#elif defined(__aarch64__)
#include "processor/flush_mode_aarch64.h"
#else
#error "no flush mode for this architecture: add processor/flush_mode_<arch>.h"
#endif
