// The Windows module's exp and log: the C runtime DLL's own (SSE2 code on x64),
// reached through its import slots, instead of mingw-w64's static replacements,
// whose x87 code rounds differently when the host runs the x87 unit at 53-bit
// precision (the Windows default). The link redirects exp and log here.
extern "C" {
extern double (*__imp_exp)(double);
extern double (*__imp_log)(double);

// [any thread]
double __wrap_exp(double x) { return __imp_exp(x); }
// [any thread]
double __wrap_log(double x) { return __imp_log(x); }
}
