// Theme variables as the value application reads them.
#pragma once

#include <string>

namespace cuicore {

// The text of a theme variable, never null; "" when there is none.
const char* themeValue(const char* name);
// Substitutes the var() references of text into out; false when they cannot be resolved.
bool resolveThemeVars(const char* text, std::string& out);

}  // namespace cuicore
