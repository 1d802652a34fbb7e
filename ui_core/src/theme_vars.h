// Theme variables as the value application reads them.
#pragma once

#include <cstddef>
#include <string>

namespace cuicore {

// The text of a theme variable, never null; "" when there is none.
const char* themeValue(const char* name);
// Longest text a substitution may produce; a longer one does not resolve, so that variables
// referring to each other many times over cannot grow a value without bound.
constexpr size_t kMaxResolvedLength = 256 * 1024;

// Substitutes the var() references of text into out; false when they cannot be resolved.
bool resolveThemeVars(const char* text, std::string& out);

}  // namespace cuicore
