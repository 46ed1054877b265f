/* Check-only stand-in for Apple's <sched.h> (see tests/macos/standin/README.md). */
#ifndef QF_STANDIN_SCHED_H
#define QF_STANDIN_SCHED_H

#ifdef __cplusplus
extern "C" {
#endif

int sched_yield(void);

#ifdef __cplusplus
}
#endif

#endif
