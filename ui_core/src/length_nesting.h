// The length readers call each other for nested calc(), min(), max() and clamp(); depth
// counts the functions entered so far.
#pragma once

#include <cstddef>

namespace cuicore {

// Set when a text nests deeper than allowed; such a text fails as a whole rather than
// reading the too-deep part as a number. Cleared by each outermost read.
extern bool lengthNestingExceeded;

bool parseLengthAt(const char* text, size_t length, float& out, bool& dynamic, float fontSize,
                   int depth);
bool parseCalcAt(const char* text, size_t length, float& out, bool& dynamic, float fontSize,
                 int depth);

}  // namespace cuicore
