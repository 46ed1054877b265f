// The one platform difference of the component: how a waiting thread yields.
#include "processor/lock.h"

#if defined(_WIN32)
#include <windows.h>
void stateLockYield() { SwitchToThread(); }
#else
#include <sched.h>
void stateLockYield() { sched_yield(); }
#endif
