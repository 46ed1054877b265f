/* Check-only stand-in for Apple's <math.h> (see tests/macos/standin/README.md). */
#ifndef QF_STANDIN_MATH_H
#define QF_STANDIN_MATH_H

/* Darwin's classification values, which libc++ passes to __builtin_fpclassify. */
#define FP_NAN 1
#define FP_INFINITE 2
#define FP_ZERO 3
#define FP_NORMAL 4
#define FP_SUBNORMAL 5
#define FP_SUPERNORMAL 6

#ifdef __cplusplus
extern "C" {
#endif

extern double exp(double);
extern double log(double);

#ifdef __cplusplus
}
#endif

#endif
