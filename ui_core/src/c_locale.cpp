#include "c_locale.h"

#include <locale.h>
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

}  // namespace cuicore
