// Number conversions in the C locale, whatever the process locale is.
#pragma once

namespace cuicore {

// strtod / strtof / atof with the C locale's decimal point.
double cStrtod(const char* text, char** end);
float cStrtof(const char* text, char** end);
double cAtof(const char* text);

}  // namespace cuicore
