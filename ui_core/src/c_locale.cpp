/*
 * Converts numbers to and from text with the C locale's '.' decimal point, whatever locale the
 * process or thread uses; all four functions share one locale object made on first use.
 */
#include "c_locale.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

namespace cuicore {
namespace {

locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

double cStrtod(const char* text, char** end) { return strtod_l(text, end, cLocale()); }

float cStrtof(const char* text, char** end) { return strtof_l(text, end, cLocale()); }

double cAtof(const char* text) { return strtod_l(text, nullptr, cLocale()); }

int cFormatPoints(char* buffer, unsigned long size, double value) {
  // Switches only this thread's locale, and only around the snprintf call, then restores the
  // previous one.
  const locale_t previous = uselocale(cLocale());
  const int written = snprintf(buffer, size, "%gpx", value);
  uselocale(previous);
  return written;
}

}  // namespace cuicore
