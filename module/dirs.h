// Module-wide entry count and the two directories derived on the first entry.
#pragma once

#include <cstdint>

extern int32_t refs;   // successful entries not yet matched by an exit
extern char* bindir;   // folder of the module file, no trailing separator
extern char* datadir;  // the bundle's Contents/Resources folder

// Allocate-and-format; null when the allocation fails. The caller frees.
char* x_asprintf(const char* format, ...);

// Cuts the module file's path (modified in place) twice at `separator` and sets
// bindir and datadir from it. On failure nothing is allocated and false is returned.
bool moduleDirsDerive(char* path, char separator);

// The shared exit: one entry fewer; the last one frees the directories. An exit
// without a matching entry is ignored, so the paths are never freed twice.
// Returns true while entries remain.
bool moduleDirsRelease();
