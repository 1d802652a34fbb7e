#include "theme_vars.h"

namespace cuicore {

// No theme variables are defined yet: every reference is unresolved.
const char* themeValue(const char*) { return ""; }

bool resolveThemeVars(const char*, std::string&) { return false; }

}  // namespace cuicore
