/*
 * Returns the bundle path, treating an empty environment variable as unset.
 */
#include "tools/hostkit/build_bundle.h"

#include <cstdlib>

std::string bundlePath() {
  const char* env = std::getenv("QUILLFILTER_BUNDLE");
  return env && *env ? env : QF_BUNDLE_DIR;
}
