/*
 * Prints each warning to standard output and flushes it at once, so the message appears even when
 * the output is buffered; a null class name or text prints as empty quotes.
 */
#include "diagnostics.h"

#include <cstdio>

namespace cuicore {

void warnResetUnknownProperty(uint32_t id) {
  std::printf("[WARN] resetProp: property hash %u is not in the registry (properties)\n", id);
  std::fflush(stdout);
}

void warnClassLayerRangeExhausted(const char* className) {
  std::printf("[WARN] getLayer: class layer range exhausted, \"%s\" falls back to the default "
              "layer\n",
              className ? className : "");
  std::fflush(stdout);
}

void warnUnsupportedBorderRadius(const char* text) {
  std::printf("[WARN] borderRadius: unsupported value \"%s\"\n", text ? text : "");
  std::fflush(stdout);
}

}  // namespace cuicore
